#include "reader/commands/bookmarks.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/state_dirs.h"
#include "reader/library/generated_document.h"
#include "reader/text/document_header.h"

namespace lumo {

namespace {

constexpr std::int64_t kLongestStateFile = 1 << 20;
constexpr char kListEntryEnd = 0x1F;  // ends a list line's shown text
constexpr std::string_view kCouldNotSave = "Could not save the bookmarks.";

// 64-bit FNV-1a: a short file name for a long path.
std::uint64_t path_hash(std::string_view path) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : path) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Text as the screen writer shows it literally.
std::string literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string Bookmarks::state_file() const {
  const std::string dir = reader_state_dir();
  if (dir.empty() || library_.config_path().empty()) return {};
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx",
                static_cast<unsigned long long>(path_hash(real_path(library_.config_path()))));
  return dir + "/bookmarks-" + hex.data();
}

void Bookmarks::load() {
  if (loaded_) return;
  loaded_ = true;
  const std::string path = state_file();
  if (path.empty()) return;
  InputFile file = pc_.files().open_read(path);
  if (!file) return;  // no bookmarks yet
  const std::int64_t size = file.size();
  std::string text;
  if (size > 0 && size <= kLongestStateFile) {
    text.resize(static_cast<std::size_t>(size));
    const std::size_t got = file.read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
    if (got != text.size()) text.clear();
  }
  switch (BookmarkFile::parse(text, real_path(library_.config_path()), bookmarks_)) {
    case BookmarkFile::Read::ok:
      return;
    case BookmarkFile::Read::damaged:
      notice_ = "The bookmarks file is damaged; it is ignored.";
      return;
    case BookmarkFile::Read::foreign:
      notice_ = "The bookmarks file is another library's; it is ignored.";
      return;
  }
}

bool Bookmarks::show_notice() {
  if (notice_.empty()) return false;
  screen_.show_message(notice_);
  notice_.clear();
  return true;
}

bool Bookmarks::save() {
  const std::string path = state_file();
  const std::string dir = reader_state_dir();
  const std::string text = BookmarkFile::format(real_path(library_.config_path()), bookmarks_);
  return !path.empty() && make_state_dir(dir) &&
         pc_.write_whole(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                             text.size())) == ReplaceResult::written;
}

std::string Bookmarks::document_name() {
  if (document_.ref().kind() != kDocidVolume || document_.pos_ptr(POS_BIAS) == nullptr) return {};
  const TextBuffer* first = pool_.cur_buf();
  if (first == nullptr || first->start != 0) return {};
  DocumentRecord record;
  if (read_document_record(std::span<const std::uint8_t>(first->text(), first->length), record) != HeaderFault::none)
    return {};
  return record.name;
}

std::string Bookmarks::document_title() {
  const auto line = document_.line_at(document_.next_line(0));
  std::string title;
  for (std::uint8_t c : line) {
    if (c == '\n' || c == '\r' || c == 0) break;
    if (c != '[' && c != ']' && c >= ' ') title += static_cast<char>(c);
  }
  const auto first = title.find_first_not_of(' ');
  title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(' ') - first + 1);
  if (title.empty()) title = document_.ref().kind() == kDocidPlainFile ? std::string(document_.ref().file_name()) : document_name();
  return title.substr(0, BookmarkFile::kMaxText);
}

std::uint32_t Bookmarks::first_shown_line() {
  const TextPos target = screen_.win_first_shown();
  std::uint32_t n = 0;
  for (TextPos p = screen_.win_body_top(); p != 0 && p != target && n < BookmarkFile::kMaxLine; p = document_.next_line(p))
    ++n;
  return n;
}

bool Bookmarks::showing() const { return document_.ref() == GeneratedDocument::id(kBookmarksDocument); }

void Bookmarks::add_bookmark() {
  const char kind = document_.ref().kind();
  if (kind != kDocidVolume && kind != kDocidPlainFile) {
    screen_.show_message("This document can't be bookmarked.");
    return;
  }
  load();
  Bookmark b;
  b.doc = document_.ref();
  b.name = document_name();
  b.title = document_title();
  b.line = first_shown_line();
  std::erase_if(bookmarks_, [&](const Bookmark& old) { return old.same_place(b); });
  bookmarks_.insert(bookmarks_.begin(), b);
  if (bookmarks_.size() > BookmarkFile::kMaxBookmarks) bookmarks_.resize(BookmarkFile::kMaxBookmarks);
  const bool saved = save();
  if (show_notice()) return;
  screen_.show_message(saved ? "Bookmark added: " + literal(b.title) + "." : std::string(kCouldNotSave));
}

void Bookmarks::show_list() {
  GeneratedDocument doc('L', "Bookmarks");
  doc.add_line("[Bookmarks]");
  doc.add_line(bookmarks_.empty() ? " None yet: Ctrl-B keeps the document shown at its place."
                                  : " Enter opens a bookmark, Del removes it.");
  for (const Bookmark& b : bookmarks_) {
    const std::string where = b.doc.kind() == kDocidPlainFile ? std::string(b.doc.file_name()) : b.name;
    doc.add_line(literal(b.title) + "  (" + literal(where) + ", line " + std::to_string(b.line + 1) + ")" +
                 kListEntryEnd + "0,0");
  }
  library_.set_generated(kBookmarksDocument, doc.bytes());
  navigator_.open_document(GeneratedDocument::id(kBookmarksDocument), false);
}

void Bookmarks::show_bookmarks() {
  load();
  show_list();
  show_notice();  // after the drawing, which shows its own messages
}

std::optional<std::size_t> Bookmarks::selected_index() {
  const TextPos selected = viewer_.select_pos();
  if (selected == 0) return std::nullopt;
  // The entries are the lines after the two heading lines.
  std::size_t n = 0;
  TextPos p = document_.next_line(0);
  for (int skip = 0; skip < 2 && p != 0; ++skip) p = document_.next_line(p);
  for (; p != 0 && p != selected; p = document_.next_line(p)) ++n;
  if (p == 0 || n >= bookmarks_.size()) return std::nullopt;
  return n;
}

void Bookmarks::open_selected() {
  const auto index = selected_index();
  if (!index) {
    screen_.invalid_key();
    return;
  }
  const Bookmark b = bookmarks_[*index];
  // A library document is found by its name, so that a rebuild that moved
  // it does not lose it; a plain file by its file name.
  DocId target = b.doc;
  if (b.doc.kind() == kDocidVolume) {
    if (b.name.empty() || !library_.find_name("**" + b.name, target)) {
      screen_.show_message("This bookmark's document is no longer in the library.");
      return;
    }
  }
  if (!navigator_.open_document(target, true)) {
    screen_.show_message("This bookmark's document is no longer in the library.");
    return;
  }
  // The place: as many lines below the body's top as were kept, or the end.
  TextPos p = screen_.win_body_top();
  for (std::uint32_t n = 0; n < b.line && p != 0; ++n) {
    const TextPos next = document_.next_line(p);
    if (next == 0) break;
    p = next;
  }
  if (p != screen_.win_first_shown() && p != 0) {
    viewer_.fill_window(p);
    viewer_.select_first(0);
  }
}

void Bookmarks::remove_selected() {
  const auto index = selected_index();
  if (!index) {
    screen_.invalid_key();
    return;
  }
  bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(*index));
  const bool saved = save();
  show_list();
  screen_.show_message(saved ? std::string_view("Bookmark removed.") : kCouldNotSave);
}

}  // namespace lumo
