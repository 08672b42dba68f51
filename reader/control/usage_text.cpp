/*
 * Puts together the help, version and library list texts as strings and leaves the writing to the
 * caller. The usage text is a fixed head, one entry for each long option and a fixed list of keys,
 * so a new long option appears without a change here.
 */
#include "reader/control/usage_text.h"

#include <algorithm>

#include "reader/control/long_options.h"

#ifndef LUMO_VERSION
// Has to be a string literal, because version_text joins it to its neighbours at compile time.
#define LUMO_VERSION "unknown"
#endif

namespace lumo {

namespace {

// The text stops inside the option list, since usage_text adds the long options right after
// -cFILE; help starts after 18 characters in both.
constexpr std::string_view kHead =
    "Usage: lumo [-s] [-cFILE] [NAME]\n"
    "       lumo --help | --version | --list\n"
    "\n"
    "Reads the library NAME (default lumo): NAME.cfg, else NAME, in the current\n"
    "folder; else in each folder of $LUMO_PATH, in $XDG_DATA_HOME/lumo/NAME/, in\n"
    "each $XDG_DATA_DIRS/lumo/NAME/ and in the installation's share/lumo.\n"
    "An argument that begins with \"/\" and names a file (as given or with .cfg)\n"
    "is a library; other arguments that begin with \"-\" or \"/\" are options.\n"
    "\n"
    "Options:\n"
    "  -s              flip waiting for the display's retrace (kept for old setups)\n"
    "  -cFILE          the colour file FILE instead of colors.hdx\n";

constexpr std::string_view kKeys =
    "\n"
    "Keys:\n"
    "  Up Down Left Right   move the link or line cursor, or scroll\n"
    "  PgUp PgDn Home End   a page up or down, the top, the end\n"
    "  Space  Tab           scroll one line down, up\n"
    "  F1                   the library's help, in libraries that bind it\n"
    "  Enter                follow the link under the cursor; a label typed follows its link\n"
    "  F6 or -, Alt-Left    the previous document\n"
    "  Alt-Right, Shift-F6  forward again to the document going back left\n"
    "  Esc or +             up to the last menu; with none left, the exit prompt\n"
    "  F7  Shift-F7         search (an index fills the Search Buffer); show the Search Buffer\n"
    "  F5  Shift-F5         print the document translated, untranslated\n"
    "  Alt-F9               colour editor (F10 saves, Esc leaves)\n"
    "  Alt-F10              shell (exit comes back)\n"
    "  Alt-V                build banner\n"
    "  Alt-X                exit\n"
    "  Ctrl-B  Alt-B        bookmark the document at its place; the bookmarks\n"
    "  ?                    the keys, with the library's own\n";

}  // namespace

std::string usage_text() {
  std::string text(kHead);
  for (const LongOption& option : long_options()) {
    std::string line = "  " + long_option_spelling(option);
    // A spelling too long for the column has its help on the next line.
    if (line.size() >= 18) line += "\n";
    // Fills up to the help column with blanks: a line of 8 characters gets 10 more, while one of
    // 20 became 21 with its line break and grows to 39, which puts 18 blanks on the new line.
    line.resize(line.back() == '\n' ? line.size() + 18 : 18, ' ');
    text += line + std::string(option.help) + "\n";
  }
  text += kKeys;
  return text;
}

std::string version_text() { return "lumo " LUMO_VERSION "\n"; }

std::string library_listing(const std::vector<ListedLibrary>& libraries) {
  std::size_t width = 0;
  for (const ListedLibrary& library : libraries) width = std::max(width, library.name.size());
  std::string text;
  for (const ListedLibrary& library : libraries) {
    std::string name = library.name;
    // Two blanks follow the longest name: with names of 4 and 7 characters both are filled to 9.
    name.resize(width + 2, ' ');
    text += name + library.folder + "\n";
  }
  return text;
}

}  // namespace lumo
