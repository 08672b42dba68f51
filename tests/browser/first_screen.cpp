// Prints the first screen the reader shows for a library, as a person sees
// it on a UTF-8 terminal: rows 0 to 23 of the document window, trailing
// blanks cut. The browser test compares the site's entry page with it.
//
//   first_screen LIBRARY_FOLDER [BASENAME]
#include <filesystem>
#include <iostream>

#include "hdx/cp437.h"
#include "platform/terminal/cp437_glyphs.h"
#include "tests/support/test_reader.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: first_screen LIBRARY_FOLDER [BASENAME]\n";
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  lumo::testing::TestReader t;
  lumo::Options options;
  if (argc == 3) options.base_name = argv[2];
  const std::string error = lumo::testing::fatal_code_of(t, [&] { t.reader.startup.run(options); });
  if (!error.empty()) {
    std::cerr << "first_screen: the reader ended with error " << error << "\n";
    return 1;
  }
  std::string out;
  for (int row = 0; row < 24; ++row) {
    for (char c : t.pc.row_trimmed(row)) hdx::append_utf8(out, lumo::cp437_to_unicode(static_cast<std::uint8_t>(c)));
    out.push_back('\n');
  }
  std::cout << out;
  return 0;
}
