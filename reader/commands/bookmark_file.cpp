#include "reader/commands/bookmark_file.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace lumo {

namespace {

constexpr std::string_view kMagic = "lumo bookmarks 1";
constexpr std::string_view kLibrary = "library ";
constexpr std::size_t kFields = 7;

// Tabs and line ends would break the line apart; other control bytes are
// kept out of what the screen shows.
std::string clean(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, BookmarkFile::kMaxText)) out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  return out;
}

template <typename Number>
bool parse_number(std::string_view text, Number max, Number& out) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = static_cast<Number>(value);
  return true;
}

bool parse_bookmark(std::string_view line, Bookmark& out) {
  std::array<std::string_view, kFields> f;
  for (std::size_t i = 0; i < kFields; ++i) {
    const std::size_t tab = line.find('\t');
    if ((tab == std::string_view::npos) != (i == kFields - 1)) return false;
    f[i] = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  }
  std::uint16_t volume = 0;
  std::uint32_t offset = 0;
  if (!parse_number<std::uint16_t>(f[1], 0xFFFF, volume) || !parse_number<std::uint32_t>(f[2], 0x7FFFFFFF, offset) ||
      !parse_number<std::uint32_t>(f[5], BookmarkFile::kMaxLine, out.line))
    return false;
  if (f[4].size() > BookmarkFile::kMaxText || f[6].size() > BookmarkFile::kMaxText) return false;
  if (f[0] == "V") {
    if (!f[3].empty()) return false;
    out.doc = docid_for(volume, offset);
  } else if (f[0] == "F") {
    // A file name is used as it is: one with control bytes is no name we wrote.
    const bool control = std::any_of(f[3].begin(), f[3].end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
    if (f[3].empty() || control || !docid_make_file(out.doc, f[3])) return false;
  } else {
    return false;
  }
  out.name = clean(f[4]);
  out.title = clean(f[6]);
  return true;
}

}  // namespace

std::string BookmarkFile::format(std::string_view library, const std::vector<Bookmark>& bookmarks) {
  std::string text = std::string(kMagic) + "\n" + std::string(kLibrary) + clean(library) + "\n";
  for (std::size_t i = 0; i < std::min(bookmarks.size(), kMaxBookmarks); ++i) {
    const Bookmark& b = bookmarks[i];
    const bool file = b.doc.kind() == kDocidPlainFile;
    text += file ? "F\t0\t0\t" + clean(b.doc.file_name())
                 : "V\t" + std::to_string(docid_volume(b.doc)) + "\t" + std::to_string(docid_offset(b.doc)) + "\t";
    text += "\t" + clean(b.name) + "\t" + std::to_string(b.line) + "\t" + clean(b.title) + "\n";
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
  if (lines[1].substr(kLibrary.size()) != clean(library)) return Read::foreign;
  if (lines.size() - 2 > kMaxBookmarks) return Read::damaged;
  std::vector<Bookmark> read;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    Bookmark b;
    if (!parse_bookmark(lines[i], b)) return Read::damaged;
    read.push_back(std::move(b));
  }
  out = std::move(read);
  return Read::ok;
}

}  // namespace lumo
