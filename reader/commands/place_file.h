// The saved place of one library as the text of its state file: the
// current document's view and the three histories, each ring as it stood.
//
//   lumo place 2
//   library /real/path/of/lumo.cfg
//   here<TAB>VIEW                      the current document
//   back<TAB>count<TAB>next            then one line per stored slot:
//   slot<TAB>index<TAB>VIEW
//   up<TAB>count<TAB>next              (and its slots)
//   forward<TAB>count<TAB>next         (and its slots)
//   end
//
// VIEW is a document (state_fields.h: kind, volume, offset, file, name),
// then first_shown, select_pos and select_offset as the view kept them
// (line positions of that document; -1 for no link offset). The last line
// tells a file cut short from a whole one. An older reader kept only the
// current document, as one bookmark: parse tells that apart.
//
// The file is outside input: a fault anywhere refuses the file whole. A
// position read here is only a guess at a line until it is found among the
// document's lines (DocumentPlace does that).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reader/commands/view_history.h"
#include "reader/service/docid.h"
#include "reader/text/text_position.h"

namespace lumo {

// A view as it outlives the run.
struct KeptView {
  DocId doc;         // kind '1' or '2'
  std::string name;  // the document's own name; empty for a plain file
  TextPos first_shown = 0;
  TextPos select_pos = 0;
  std::int16_t select_offset = -1;
};

// A history ring: its count and next slot, and the slots that held a view.
struct KeptRing {
  int count = -1;
  int next = 0;
  std::array<std::optional<KeptView>, kHistorySize> slots;
};

struct KeptPlace {
  KeptView here;
  KeptRing back;
  KeptRing up;
  KeptRing forward{.count = 0, .next = 0, .slots = {}};
};

class PlaceFile {
 public:
  enum class Read { ok, older, damaged, foreign };

  static std::string format(std::string_view library, const KeptPlace& place);
  // The place of the text into `out`; `older` for the one-bookmark text of
  // an older reader (read that with BookmarkFile).
  static Read parse(std::string_view text, std::string_view library, KeptPlace& out);
};

}  // namespace lumo
