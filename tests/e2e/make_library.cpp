// Writes the small library the end-to-end tests run lumo on into the folder
// named by the argument.
#include <cstdio>
#include <exception>

#include "hdx/library.h"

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
    hdx::write_library(lib, argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_make_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
