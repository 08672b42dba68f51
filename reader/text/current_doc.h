// The current document's state, filled only by its set-up.
#pragma once

#include <cstdint>

#include "reader/service/docid.h"
#include "reader/text/link_table.h"
#include "reader/library/library_config.h"  // USER_VOLUME

namespace lumo {

// How the window treats the document.
enum DisplayMode : std::int16_t {
  MODE_TEXT = 1,   // scrolling only
  MODE_MENU = 2,   // link cursor over the link marks
  MODE_INDEX = 3,  // line cursor; letter keys jump to entries
  MODE_LIST = 4,   // line cursor; letter keys do nothing
};


struct CurrentDoc {
  DocId ref;                          // the buffers of the pool are matched against it
  DisplayMode mode = MODE_TEXT;
  std::int16_t submode = 0;           // 1 for a contents list
  std::uint16_t header_length = 0;    // offset of the first text line in the first chunk
  std::uint16_t link_record_offset = 0;  // offset of the link record in use in its first chunk; 0: no links
  std::uint16_t link_record_length = 0;  // its length field (the record is 4 bytes longer)
  std::uint16_t link_count = 0;          // its entry count
  LinkTable links;
  Legend legend;
  std::int16_t counted_links = 0;     // entries whose label does not begin with "Z"
  std::uint16_t doc_width = 0;        // read by the print job
};

}  // namespace lumo
