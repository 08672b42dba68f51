#include "reader/commands/document_place.h"

#include <algorithm>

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

bool DocumentPlace::find_by_name(std::string_view name, DocId& out) {
  // A kept name is outside input: one that the lookup would read as a
  // qualifier ("(man)...") or pass stars of is no name a document has.
  if (name.empty() || name.front() == '(' || name.front() == '*') return false;
  return library_.find_name("**" + std::string(name), out);
}

bool DocumentPlace::open(const Bookmark& place) {
  DocId target = place.doc;
  if (place.doc.kind() == kDocidVolume && !find_by_name(place.name, target)) return false;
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

// The views of the saved place's histories.

std::string DocumentPlace::name_of(const DocId& doc) {
  if (doc.kind() != kDocidVolume) return {};
  if (!docid_same(doc, document_.ref()) && !document_.setupdoc(doc, false)) return {};
  return document_name();
}

std::optional<KeptView> DocumentPlace::keep(const ViewRecord& view, std::string_view name) {
  const char kind = view.doc.kind();
  if (view.mode == 0 || (kind != kDocidVolume && kind != kDocidPlainFile)) return std::nullopt;
  if (kind == kDocidVolume && name.empty()) return std::nullopt;  // no name to find it again by
  return KeptView{.doc = view.doc,
                  .name = std::string(name),
                  .first_shown = view.first_shown,
                  .select_pos = view.select_pos,
                  .select_offset = view.select_offset};
}

bool DocumentPlace::find_in_library(std::string_view name, std::uint16_t volume, DocId& out) {
  if (name.empty()) return false;
  // The volume it was kept in first: a rebuild that moved a document most
  // often moved it within its volume. Never the user's volume: a document
  // the library shows as the user's copy is found as the library's own.
  const auto in = [&](const Volume& v) {
    if (v.number == USER_VOLUME) return false;
    const std::uint32_t offset = library_.lookup_name(v.name, name);
    if (offset != 0) out = docid_for(v.number, offset);
    return offset != 0;
  };
  if (const Volume* kept = library_.find_volume(volume); kept != nullptr && in(*kept)) return true;
  for (const Volume& v : library_.config().volumes)
    if (v.number != volume && in(v)) return true;
  return false;
}

bool DocumentPlace::is_line(TextPos p) {
  if (p <= 0) return false;
  TextPos at = document_.next_line(0);
  while (at != 0 && at < p) at = document_.next_line(at);
  return at == p;
}

bool DocumentPlace::bring_back(const KeptView& kept, ViewRecord& out, FoundNames& found) {
  DocId target = kept.doc;
  if (kept.doc.kind() == kDocidVolume) {
    const auto known = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == kept.name; });
    if (known != found.end()) {
      target = known->second;
    } else {
      if (!find_in_library(kept.name, docid_volume(kept.doc), target)) docid_clear(target);
      found.emplace_back(kept.name, target);
    }
    if (target.kind() != kDocidVolume) return false;  // not found
  }
  // The user's copy of a document was kept as the copy: it is found again
  // through the library document it stands for.
  const bool user_copy = kept.doc.kind() == kDocidVolume && docid_volume(kept.doc) == USER_VOLUME;
  if (!document_.setupdoc(target, user_copy)) return false;
  viewer_.home_command();
  navigator_.save_view();
  out = navigator_.current_view();
  // The kept positions are used only when they are still lines of the
  // document (it may have changed in a rebuild), and the link offset only
  // when it is still just after a mark's "<".
  const bool first_ok = kept.first_shown == out.first_shown || is_line(kept.first_shown);
  bool select_ok = kept.select_pos == 0 || is_line(kept.select_pos);
  if (select_ok && out.mode == MODE_MENU && kept.select_pos != 0) {
    const auto line = document_.line_at(kept.select_pos);
    const int offset = kept.select_offset;
    select_ok = offset >= 1 && static_cast<std::size_t>(offset) < line.size() && line[offset - 1] == '<';
  }
  if (first_ok && select_ok) {
    out.first_shown = kept.first_shown;
    out.select_pos = kept.select_pos;
    out.select_offset = kept.select_offset;
  }
  return true;
}

}  // namespace lumo
