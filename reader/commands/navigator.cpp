// Opening documents: the one way any part of the reader changes the
// current document to a new one.
#include "reader/commands/navigator.h"

#include <algorithm>
#include <cstring>

#include "reader/reader.h"

namespace lumo {

int Navigator::open_document(const DocId& id, int user_copy) {
  save_view();
  if (r_.document.setupdoc(id, user_copy) == 0) return 0;
  history_.push_back(current_view_, r_.document.ref());
  history_.push_up(current_view_);
  r_.viewer.home_command();
  save_view();
  const int mode = r_.document.mode();
  if ((mode == MODE_TEXT || mode == MODE_MENU) && r_.document.next_line(r_.screen.win_last_shown()) != 0)
    r_.screen.show_message("PgDn for more...");
  return 1;
}

int Navigator::open_doc(const DocId& id) { return open_document(id, 1); }

int Navigator::open_indexed(const DocId& id) {
  if (open_document(id, 0) == 0) r_.service.internal_error("command2", 256, "Can't get indexed document.");
  return 1;
}

int Navigator::open_named(const DocId& id) {
  if (id.bytes[0] != '*' || id.bytes[1] != '*') return open_doc(id);
  const auto end = std::find(id.bytes.begin(), id.bytes.end(), 0);
  const std::string_view name(reinterpret_cast<const char*>(id.bytes.data()),
                              static_cast<std::size_t>(end - id.bytes.begin()));
  DocId found;
  if (r_.library.find_name(name, found) == 0) return 0;
  return open_doc(found);
}

int Navigator::open_named(std::string_view name) {
  // A name such as start-up's "**" and entry name is a reference whose
  // bytes are the name from byte 0, NUL-ended, cut to what fits.
  DocId id;
  const std::size_t n = std::min(name.size(), id.bytes.size() - 1);
  std::memcpy(id.bytes.data(), name.data(), n);
  return open_named(id);
}

}  // namespace lumo
