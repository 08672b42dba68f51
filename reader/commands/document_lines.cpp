// How the viewer reads the current document: line steps and line bytes.
//
// A line's bytes are copied out of the buffer pool, because the next line
// step may load another chunk into the buffer that holds them.
#include "reader/reader.h"

namespace lumo {

TextPos Viewer::next(TextPos p) { return r_.document.next_line(p); }

TextPos Viewer::prev(TextPos p) { return r_.document.prev_line(p); }

std::string Viewer::line_text(TextPos p) {
  if (p == 0) return {};
  const std::uint8_t* start = r_.document.pos_ptr(p);
  if (start == nullptr) return {};
  // Every chunk closes its text with a line feed, so the scan ends inside it.
  const std::uint8_t* end = start;
  while (*end != '\n') ++end;
  return std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(end - start) + 1);
}

// The label of a link table entry (one or two characters).
std::string Viewer::entry_label(std::uint16_t handle) { return std::string(r_.document.link_label(handle)); }

int Viewer::mode() { return r_.document.mode(); }

bool Viewer::is_list_mode() {
  const int m = mode();
  return m == MODE_INDEX || m == MODE_LIST;
}

}  // namespace lumo
