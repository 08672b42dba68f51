/*
 * Turns a KeptPlace into the lines of a state file and reads such text back. Both directions
 * follow one fixed order of library, current view, back, up and forward rings and end line, so a
 * change to one side needs the same change to the other. On reading, an index into the list of
 * lines passes from one ring to the next, and the parts gather in a local place that reaches the
 * caller only once the end line has closed the text.
 */
#include "reader/commands/place_file.h"

#include <span>
#include <vector>

#include "reader/commands/state_fields.h"

namespace lumo {

namespace {

constexpr std::string_view kMagic = "lumo place 2";
constexpr std::string_view kOlderMagic = "lumo bookmarks 1";
constexpr std::string_view kLibrary = "library ";
constexpr std::string_view kEnd = "end";
// Five document fields and three numbers make 8, so the numbers sit at f[5] to f[7] in parse_view.
constexpr std::size_t kViewFields = StateFields::kDocumentFields + 3;
constexpr std::uint64_t kLongestPos = 0x7FFFFFFF;
// The largest value a std::int16_t holds, so the cast in parse_view keeps the offset unchanged.
constexpr std::uint64_t kLongestOffset = 0x7FFF;

std::string format_view(const KeptView& v) {
  return StateFields::document(v.doc, v.name) + "\t" + std::to_string(v.first_shown) + "\t" +
         std::to_string(v.select_pos) + "\t" + std::to_string(v.select_offset);
}

// On a refusal out.doc and out.name may already be filled, so the callers drop the view; the three
// positions are set only after every check has passed.
bool parse_view(std::span<const std::string_view> f, KeptView& out) {
  std::uint64_t first = 0;
  std::uint64_t select = 0;
  std::int64_t offset = 0;
  if (f.size() != kViewFields || !StateFields::document(f.first(StateFields::kDocumentFields), out.doc, out.name) ||
      !StateFields::number(f[5], kLongestPos, first) || !StateFields::number(f[6], kLongestPos, select) ||
      !StateFields::number_or_none(f[7], kLongestOffset, offset))
    return false;
  out.first_shown = static_cast<TextPos>(first);
  out.select_pos = static_cast<TextPos>(select);
  out.select_offset = static_cast<std::int16_t>(offset);
  return true;
}

void format_ring(std::string& text, std::string_view tag, const KeptRing& ring) {
  text += std::string(tag) + "\t" + std::to_string(ring.count) + "\t" + std::to_string(ring.next) + "\n";
  // Empty slots are left out, so each line carries its own index: with slots 0 and 2 filled, the
  // indexes written are 0 and 2. Counting upwards gives the rising order that parse_ring insists
  // on.
  for (std::size_t i = 0; i < ring.slots.size(); ++i)
    if (ring.slots[i]) text += "slot\t" + std::to_string(i) + "\t" + format_view(*ring.slots[i]) + "\n";
}

// The lines of the text, each without its line feed; false when the last
// one has none (cut short).
bool split_lines(std::string_view text, std::vector<std::string_view>& lines) {
  // An empty text passes with no lines, so the caller has to check how many it got. The views
  // point into the text and hold only as long as it does.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return true;
}

// Reads the ring that starts at lines[at] (its head line, then its slots),
// moving `at` past it. The lowest count is that of a ring never stored into.
bool parse_ring(const std::vector<std::string_view>& lines, std::size_t& at, std::string_view tag, int lowest_count,
                KeptRing& ring) {
  if (at >= lines.size()) return false;
  std::array<std::string_view, 3> head;
  std::int64_t count = 0;
  std::uint64_t next = 0;
  if (!StateFields::split(lines[at], head) || head[0] != tag ||
      !StateFields::number_or_none(head[1], kHistorySize, count) || count < lowest_count ||
      !StateFields::number(head[2], kHistorySize - 1, next))
    return false;
  ring.count = static_cast<int>(count);
  ring.next = static_cast<int>(next);
  ++at;
  // Starting at -1 lets slot 0 through; a repeated slot, or slot 1 after slot 2, is then refused.
  int last_index = -1;
  std::array<std::string_view, kViewFields + 2> f;
  // The first line that is no slot ends the ring and stays unread at `at`, where the caller
  // expects the next ring's head or the end line.
  while (at < lines.size() && lines[at].starts_with("slot\t")) {
    std::uint64_t index = 0;
    // Slots in rising order, each once, inside the ring.
    if (!StateFields::split(lines[at], f) || !StateFields::number(f[1], kHistorySize - 1, index) ||
        static_cast<int>(index) <= last_index)
      return false;
    KeptView view;
    if (!parse_view(std::span(f).subspan(2), view)) return false;
    ring.slots[index] = std::move(view);
    last_index = static_cast<int>(index);
    ++at;
  }
  return true;
}

}  // namespace

std::string PlaceFile::format(std::string_view library, const KeptPlace& place) {
  std::string text = std::string(kMagic) + "\n" + std::string(kLibrary) + StateFields::clean(library) + "\n";
  text += "here\t" + format_view(place.here) + "\n";
  format_ring(text, "back", place.back);
  format_ring(text, "up", place.up);
  format_ring(text, "forward", place.forward);
  return text + std::string(kEnd) + "\n";
}

PlaceFile::Read PlaceFile::parse(std::string_view text, std::string_view library, KeptPlace& out) {
  out = KeptPlace{};
  std::vector<std::string_view> lines;
  if (!split_lines(text, lines) || lines.size() < 2 || !lines[1].starts_with(kLibrary)) return Read::damaged;
  // Answered before the library is compared: resume hands the text and the library key on to
  // BookmarkFile::parse.
  if (lines[0] == kOlderMagic) return Read::older;
  if (lines[0] != kMagic) return Read::damaged;
  // The key is cleaned here as format cleaned it when writing; a raw key holding a control byte
  // would never match its own file.
  if (lines[1].substr(kLibrary.size()) != StateFields::clean(library)) return Read::foreign;
  KeptPlace read;
  std::array<std::string_view, kViewFields + 1> here;
  if (lines.size() < 3 || !StateFields::split(lines[2], here) || here[0] != "here" ||
      !parse_view(std::span(here).subspan(1), read.here))
    return Read::damaged;
  std::size_t at = 3;
  // The lowest counts, -1 for back and up and 0 for forward, are the defaults of KeptPlace, so a
  // place with untouched rings reads back.
  if (!parse_ring(lines, at, "back", -1, read.back) || !parse_ring(lines, at, "up", -1, read.up) ||
      !parse_ring(lines, at, "forward", 0, read.forward))
    return Read::damaged;
  // The end line must be the last one. The size test comes first and also covers `at` standing
  // past the last line, so lines[at] is not read out of range.
  if (at + 1 != lines.size() || lines[at] != kEnd) return Read::damaged;
  out = std::move(read);
  return Read::ok;
}

}  // namespace lumo
