// Writes the small library the end-to-end tests run lumo on into the folder
// named by the argument.
#include <cstdio>
#include <exception>

#include <string>

#include "hdx/library.h"
#include "platform/key_codes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: e2e_make_library FOLDER\n", stderr);
    return 2;
  }
  try {
    hdx::Library lib;
    lib.entry = "Main";
    auto& vol = lib.add_domain("books", "Main").add_volume(1, "books.ddb");
    vol.add_document({.name = "Main",
                      .kind = hdx::Kind::Menu,
                      .links = {{"A", "Cats"}, {"B", "Dogs"}},
                      .text = "[Main menu]\n\n  <A> Cats  \n  <B> Dogs\n"});
    vol.add_document({.name = "Cats", .text = "Cats purr.\n"});
    vol.add_document({.name = "Dogs", .text = "Dogs bark.\n"});
    // For the mouse: a long text to scroll (F2) and an index to click (F3).
    std::string lines;
    for (int i = 1; i <= 60; ++i) lines += "Line " + std::to_string(i) + "\n";
    vol.add_document({.name = "Lines", .text = lines});
    vol.add_document({.name = "Pets", .kind = hdx::Kind::Index, .text = "[Pets]\n- Cats -> Cats\n- Dogs -> Dogs\n"});
    lib.keys.push_back({lumo::key::F2, "**Lines"});
    lib.keys.push_back({lumo::key::F3, "**Pets"});
    hdx::write_library(lib, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_make_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
