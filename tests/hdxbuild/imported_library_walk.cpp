/*
 * Runs hdxbuild with an importer's arguments, starts lumo on the library it wrote, and finds on
 * the screen the label to type for a link.
 */
#include "tests/hdxbuild/imported_library_walk.h"

#include "tests/hdxbuild/hdxbuild_run.h"

namespace lumo::testing {

void ImportedLibraryWalk::import_and_start(const std::string& args, const std::string& base) {
  const probe::Outcome imported = probe::run_hdxbuild(args + " -o " + dir.path().string());
  output = imported.output;
  ASSERT_EQ(imported.status, 0) << output;
  start({}, Options{.base_name = base});
}

std::string ImportedLibraryWalk::label_before(const std::string& text) const {
  const std::string s = screen();
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) {
    std::size_t close = at;
    while (close > 0 && s[close - 1] == ' ') --close;  // "<A> text" in menus, "<A>text" in running text
    if (close == 0 || s[close - 1] != '>') continue;
    const auto open = s.rfind('<', close - 1);
    // A label has at most two characters: with AB, the closing mark stands 3 after the opening
    // one, and the 2 characters between them are returned.
    if (open != std::string::npos && close - 1 - open <= 3) return s.substr(open + 1, close - 2 - open);
  }
  return "";
}

}  // namespace lumo::testing
