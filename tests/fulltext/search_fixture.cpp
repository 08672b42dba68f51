/*
 * Supplies the libraries that the full text tests search, and turns results into strings they can
 * compare. A library is first put together in memory, then write stores it in a temporary folder
 * and returns the configuration path from which the tests open it. The texts are chosen word by
 * word: the tests rely on how often a word occurs, on which line, and in which documents, so an
 * edit here can change expected rankings.
 */
#include "tests/fulltext/search_fixture.h"

#include <cstdio>

namespace fulltext_test {

hdx::Library small_library() {
  hdx::Library lib;
  lib.entry = "Printing";
  lib.keys.push_back({hdx::key_code("F3"), "@contents.lst"});
  lib.add_domain("user", "Printing").add_volume(0, "norvale.ddb");
  auto& help = lib.add_domain("help", "Printing").add_volume(1, "help.ddb_packed");
  // The sentence has "print", not "printing", so a search for the latter finds this document
  // through its heading and title.
  help.add_document({.name = "Printing", .text = "[Printing]\n\nPress F5 to print the document.\n"});
  help.add_document({.name = "Manual", .text = "printing printing printing\n"});
  help.add_document({.name = "Other",
                     .text = "[Other]\n\nThis page mentions printing once, among many other words\n"
                             "that make it long and thin out the one it holds.\n"});
  help.add_document({.name = "Hint", .kind = hdx::Kind::Menu, .links = {{"K9", "Manual"}},
                     .text = "[Hint]\n\n  <K9> Kiwi page\n"});
  help.add_document({.name = "Topics", .kind = hdx::Kind::Index, .text = "[Topics]\n\n- Apples -> Manual\n"});
  help.add_document({.name = "Notes", .text = "nothing to see\n"});
  // The line that starts with .F and the text after .Q must stay out of every search; only
  // "visible" may be found.
  help.add_document({.name = "Hidden", .text = ".Fsecret print words\nvisible\n.Q\nhidden tail\n"});
  auto& more = lib.add_domain("more", "Files").add_volume(2, "more.ddb");
  more.add_document({.name = "Files", .text = "To open a door, knock.\nThe open file stays open.\n"});
  more.add_document({.name = "Reverse", .text = "A file you open is yours.\n"});
  more.add_document({.name = "Split", .text = "please open\nfile now\n"});
  more.add_document({.name = "Printing tips", .text = "printing printing printing printing\n"});
  // Written here as Unicode, while the tests search for the single bytes 0x91 and 0x92.
  more.add_document({.name = "Fables", .text = "\u00e6sop and \u00c6SOP\n"});
  // Notes shares its name with a document of help and takes its place in searches. Diary has no
  // such twin and stands alone.
  lib.user_documents.push_back({.name = "Notes", .text = "zebra stripes\n"});
  lib.user_documents.push_back({.name = "Diary", .text = "my own kumquat\n"});
  lib.plain_files.push_back({.name = "contents.lst", .contents = true, .title = "Plain files",
                             .text = "- Chapter one -> ch1.txt\n"});
  lib.plain_files.push_back({.name = "ch1.txt", .text = "Line one\nA quokka lives here.\n"});
  return lib;
}

// Adds a document of over 3000 lines with its one rare word at the very end, an accented name, and
// another document of the users' own.
hdx::Library small_library_and_more() {
  hdx::Library lib = small_library();
  std::string long_text;
  for (int i = 0; i < 3000; ++i) long_text += "filler words on line " + std::to_string(i) + "\n";
  // The indexes follow the order of add_domain in small_library: 0 is user, 1 help, 2 more. A
  // domain put in before them would send these documents elsewhere.
  lib.domains[1].volumes[0].add_document({.name = "Long", .text = long_text + "the last line names a wombat\n"});
  lib.domains[2].volumes[0].add_document({.name = "Caf\u00e9", .text = "Un caf\u00e9 au lait, printing.\n"});
  lib.user_documents.push_back({.name = "Journal", .text = "my own printing\n"});
  return lib;
}

std::filesystem::path write(const hdx::Library& lib, const probe::TempDir& dir) {
  hdx::write_library(lib, dir.path(), {.base_name = "lumo", .trailer = false});
  // The name has to agree with base_name above.
  return dir.path() / "lumo.cfg";
}

std::string describe(const fulltext::SearchResults& r) {
  std::string out = "matched " + std::to_string(r.matched) + " of " + std::to_string(r.documents) + "\n";
  for (const auto& h : r.hits) {
    char score[32];
    // 17 significant digits tell any two different doubles apart, so equal strings mean equal
    // scores. The longest such number takes 24 characters, which fits the buffer.
    std::snprintf(score, sizeof score, "%.17g", h.score);
    out += h.title + " @" + (h.key.kind == fulltext::DocumentKey::Kind::PlainFile
                                  ? h.key.file
                                  : std::to_string(h.key.volume) + ":" + std::to_string(h.key.offset));
    out += std::string(h.title_hit ? " title" : "") + (h.user_copy ? " user" : "") + " " + score;
    out += h.line ? " line " + std::to_string(*h.line) + " \"" + h.line_text + "\"" : " no line";
    out += "\n";
  }
  return out;
}

std::string titles(const fulltext::SearchResults& r) {
  std::string out;
  // Titles are parted by a space and may contain one: "Printing Printing tips" is two titles.
  for (const auto& h : r.hits) out += (out.empty() ? "" : " ") + h.title;
  return out;
}

}  // namespace fulltext_test
