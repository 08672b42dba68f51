/*
 * Turns a list of bookmarks into the text of a state file and back. Writing puts two heading lines
 * before one tab-separated line per bookmark; reading cuts the text into lines, checks the heading
 * and passes each further line to parse_bookmark.
 */
#include "reader/commands/bookmark_file.h"

#include <algorithm>
#include <array>
#include <span>

#include "reader/commands/state_fields.h"

namespace lumo {

namespace {

constexpr std::string_view kMagic = "lumo bookmarks 1";
constexpr std::string_view kLibrary = "library ";
constexpr std::size_t kFields = 7;

bool parse_bookmark(std::string_view line, Bookmark& out) {
  std::array<std::string_view, kFields> f;
  std::uint64_t number = 0;
  // Fields 0 to 4 give the document and its name, 5 the line and 6 the title. An overlong title is
  // refused, not cut.
  if (!StateFields::split(line, f) ||
      !StateFields::document(std::span(f).first(StateFields::kDocumentFields), out.doc, out.name) ||
      !StateFields::number(f[5], BookmarkFile::kMaxLine, number) || f[6].size() > BookmarkFile::kMaxText)
    return false;
  out.line = static_cast<std::uint32_t>(number);
  out.title = StateFields::clean(f[6]);
  return true;
}

}  // namespace

std::string BookmarkFile::format(std::string_view library, const std::vector<Bookmark>& bookmarks) {
  std::string text = std::string(kMagic) + "\n" + std::string(kLibrary) + StateFields::clean(library) + "\n";
  // Stops at the limit because parse refuses a longer list whole.
  for (std::size_t i = 0; i < std::min(bookmarks.size(), kMaxBookmarks); ++i) {
    const Bookmark& b = bookmarks[i];
    text += StateFields::document(b.doc, b.name) + "\t" + std::to_string(b.line) + "\t" + StateFields::clean(b.title) +
            "\n";
  }
  return text;
}

BookmarkFile::Read BookmarkFile::parse(std::string_view text, std::string_view library, std::vector<Bookmark>& out) {
  out.clear();
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return Read::damaged;  // cut short
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (lines.size() < 2 || lines[0] != kMagic || !lines[1].starts_with(kLibrary)) return Read::damaged;
  // format wrote the library cleaned, so the comparison needs the same cleaning.
  if (lines[1].substr(kLibrary.size()) != StateFields::clean(library)) return Read::foreign;
  // The subtraction can't wrap: fewer than two lines were refused above.
  if (lines.size() - 2 > kMaxBookmarks) return Read::damaged;
  std::vector<Bookmark> read;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    Bookmark b;
    if (!parse_bookmark(lines[i], b)) return Read::damaged;
    read.push_back(std::move(b));
  }
  // Reached only when every line passed, so no partial list gets out.
  out = std::move(read);
  return Read::ok;
}

}  // namespace lumo
