/*
 * Keeps the bookmarks in memory and ties them to the state file and the drawn list. Adding and
 * showing call load first, which reads the file once; adding and removing change the list in
 * memory and then save it whole. show_list draws one line per bookmark in list order, and
 * selected_index counts lines to get back from the selected line to its bookmark, so the two must
 * agree on the heading lines and the order.
 */
#include "reader/commands/bookmarks.h"

#include <algorithm>

#include "reader/library/generated_document.h"

namespace lumo {

namespace {

constexpr char kListEntryEnd = 0x1F;  // ends a list line's shown text
constexpr std::string_view kCouldNotSave = "Could not save the bookmarks.";

// Text as the screen writer shows it literally.
std::string literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A backslash goes before each special character: "[a]" becomes "\[a\]".
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void Bookmarks::load() {
  if (loaded_) return;
  // Set before the read, so a missing or refused file isn't tried again.
  loaded_ = true;
  const auto text = file_.read();
  if (!text) return;  // no bookmarks yet
  switch (BookmarkFile::parse(*text, file_.library_key(), bookmarks_)) {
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

bool Bookmarks::save() { return file_.write(BookmarkFile::format(file_.library_key(), bookmarks_)); }

bool Bookmarks::showing() const { return document_.ref() == GeneratedDocument::id(kBookmarksDocument); }

void Bookmarks::add_bookmark() {
  if (!place_.can_keep()) {
    screen_.show_message("This document can't be bookmarked.");
    return;
  }
  load();
  const Bookmark b = place_.here();
  // Keeping the same place again moves it to the front instead of listing it twice.
  std::erase_if(bookmarks_, [&](const Bookmark& old) { return old.same_place(b); });
  bookmarks_.insert(bookmarks_.begin(), b);
  // Drops the oldest, which is last.
  if (bookmarks_.size() > BookmarkFile::kMaxBookmarks) bookmarks_.resize(BookmarkFile::kMaxBookmarks);
  const bool saved = save();
  // A notice from load takes the place of the result message, even when saving failed.
  if (show_notice()) return;
  screen_.show_message(saved ? "Bookmark added: " + literal(b.title) + "." : std::string(kCouldNotSave));
}

void Bookmarks::show_list() {
  GeneratedDocument doc('L', "Bookmarks");
  doc.add_line("[Bookmarks]");
  doc.add_line(bookmarks_.empty() ? " None yet: Ctrl-B keeps the document shown at its place."
                                  : " Enter opens a bookmark, Del removes it.");
  for (const Bookmark& b : bookmarks_) {
    // A plain file has an empty name, so its file name is shown.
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
  // With the fifth line selected, p starts at the third and passes two entries, giving index 2. A
  // selected heading line is never met, so p runs to 0 and nothing is returned.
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
  if (!place_.open(bookmarks_[*index])) screen_.show_message("This bookmark's document is no longer in the library.");
}

void Bookmarks::remove_selected() {
  const auto index = selected_index();
  if (!index) {
    screen_.invalid_key();
    return;
  }
  bookmarks_.erase(bookmarks_.begin() + static_cast<std::ptrdiff_t>(*index));
  const bool saved = save();
  // Redrawn before the message, since drawing shows messages of its own. The entry is gone from
  // the list even when saving failed.
  show_list();
  screen_.show_message(saved ? std::string_view("Bookmark removed.") : kCouldNotSave);
}

}  // namespace lumo
