#include "reader/commands/document_place.h"

#include "reader/text/document_header.h"

namespace lumo {

bool DocumentPlace::can_keep() const {
  const char kind = document_.ref().kind();
  return kind == kDocidVolume || kind == kDocidPlainFile;
}

Bookmark DocumentPlace::here() {
  Bookmark b;
  b.doc = document_.ref();
  b.name = document_name();
  b.title = document_title();
  b.line = first_shown_line();
  return b;
}

std::string DocumentPlace::document_name() {
  if (document_.ref().kind() != kDocidVolume || document_.pos_ptr(POS_BIAS) == nullptr) return {};
  const TextBuffer* first = pool_.cur_buf();
  if (first == nullptr || first->start != 0) return {};
  DocumentRecord record;
  if (read_document_record(std::span<const std::uint8_t>(first->text(), first->length), record) != HeaderFault::none)
    return {};
  return record.name;
}

std::string DocumentPlace::document_title() {
  const auto line = document_.line_at(document_.next_line(0));
  std::string title;
  for (std::uint8_t c : line) {
    if (c == '\n' || c == '\r' || c == 0) break;
    if (c != '[' && c != ']' && c >= ' ') title += static_cast<char>(c);
  }
  const auto first = title.find_first_not_of(' ');
  title = first == std::string::npos ? std::string() : title.substr(first, title.find_last_not_of(' ') - first + 1);
  if (title.empty())
    title = document_.ref().kind() == kDocidPlainFile ? std::string(document_.ref().file_name()) : document_name();
  return title.substr(0, BookmarkFile::kMaxText);
}

std::uint32_t DocumentPlace::first_shown_line() {
  const TextPos target = screen_.win_first_shown();
  std::uint32_t n = 0;
  for (TextPos p = screen_.win_body_top(); p != 0 && p != target && n < BookmarkFile::kMaxLine;
       p = document_.next_line(p))
    ++n;
  return n;
}

bool DocumentPlace::open(const Bookmark& place) {
  DocId target = place.doc;
  if (place.doc.kind() == kDocidVolume && (place.name.empty() || !library_.find_name("**" + place.name, target)))
    return false;
  if (!navigator_.open_document(target, true)) return false;
  // As many lines below the body's top as were kept, or the last line.
  TextPos p = screen_.win_body_top();
  for (std::uint32_t n = 0; n < place.line && p != 0; ++n) {
    const TextPos next = document_.next_line(p);
    if (next == 0) break;
    p = next;
  }
  if (p != 0 && p != screen_.win_first_shown()) {
    viewer_.fill_window(p);
    viewer_.select_first(0);
    navigator_.save_view();
  }
  return true;
}

}  // namespace lumo
