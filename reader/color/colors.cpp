// The colour file and its loading and saving.
//
//   offset  0   2   4   6   8   10  12  14  16  18
//           |main|high|help|bord|hbrd|top |bot |csel|resv|
//
// Exactly 18 bytes: the nine colour words in this order, each a 16-bit
// little-endian number; no header, no check value. A longer file is read
// for its first 18 bytes.
#include "reader/color/colors.h"

#include <array>

#include "platform/file_replace.h"
#include "platform/key_codes.h"
#include "reader/color/color_items.h"

namespace lumo {

namespace {

constexpr std::size_t kColorFileSize = 2 * kColorWords;
using ColorFileBytes = std::array<std::uint8_t, kColorFileSize>;

ColorFileBytes encode(const ColorSet& set) {
  ColorFileBytes bytes{};
  for (std::size_t k = 0; k < kColorWordMembers.size(); ++k) {
    const std::uint16_t word = set.*kColorWordMembers[k];
    bytes[2 * k] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[2 * k + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return bytes;
}

void decode(const ColorFileBytes& bytes, ColorSet& set) {
  for (std::size_t k = 0; k < kColorWordMembers.size(); ++k)
    set.*kColorWordMembers[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
}

}  // namespace

void Colors::load_colors(const std::string& file_name) {
  // The file is written back where it was found (in another letter case,
  // say); a file that is not there yet is made under the name given.
  file_path_ = pc_.files().resolve(file_name).value_or(file_name);
  InputFile file = pc_.files().open_read(file_name);
  if (!file) return;
  ColorFileBytes bytes{};
  if (file.read(bytes) != bytes.size()) service_.internal_error("color", 205, "can't read color file");
  file.close();
  decode(bytes, colors_);
}

bool Colors::save_colors() {
  const ColorFileBytes bytes = encode(colors_);
  switch (pc_.write_whole(file_path_, bytes)) {
    case ReplaceResult::written:
      return true;
    case ReplaceResult::not_regular:  // a device, a FIFO or a folder is never replaced
    case ReplaceResult::cannot_create:
      return false;
    case ReplaceResult::short_write:
      break;
  }
  service_.internal_error("color", 215, "can't write color file");
}

// The colour editor (Alt-F9): Up and Down choose an offered item, Left and
// Right step its colour and show the effect at once, F10 saves, Esc or F9
// leave without saving (the changes stay in effect).

namespace {

constexpr int kMainWord = 0;
constexpr int kHighlightWord = 1;
constexpr int kBorderWord = 3;
constexpr int kBottomLineWord = 6;
constexpr int kCursorSelectWord = 7;
constexpr int kLastEditedWord = 7;
}  // namespace

void Colors::show_item(int item) { screen_.show_message(kColorItems[static_cast<std::size_t>(item)].label); }

void Colors::color_editor() {
  int item = kFirstColorItem;
  show_item(item);
  for (;;) {
    switch (const KeyCode key = keyboard_.get_key()) {
      case key::Up:
        item = previous_offered_item(item);
        show_item(item);
        break;
      case key::Down:
        item = next_offered_item(item);
        show_item(item);
        break;
      case key::Left:
      case key::Right: {
        std::uint16_t& word = colors_.*kColorWordMembers[static_cast<std::size_t>(item / 2)];
        word = step_color_part(word, item, key == key::Right ? 1 : -1);
        colrset(item);
        break;
      }
      case key::F10:
        // A file that cannot be written is said so; the colours stay in effect.
        screen_.show_message(save_colors() ? "Color settings saved." : "Can't write color file.");
        return;
      case key::Esc:
      case key::F9:
        screen_.show_message("");
        return;
      default:
        screen_.invalid_key();
        break;
    }
  }
}

void Colors::colrset(int item) {
  const int word = item / 2;
  if (item < 0 || word > kLastEditedWord) service_.internal_error("color", 159, "colrset: internal error");
  switch (word) {
    case kMainWord:
    case kHighlightWord:
    case kCursorSelectWord:
      redraw_document_();
      break;
    case kBorderWord:
      video_.set_border(static_cast<std::uint8_t>(colors_.border));
      break;
    case kBottomLineWord:
      video_.fill_attributes(kMessageRow, 0, kMessageRow, kScreenCols - 1,
                             static_cast<std::uint8_t>(colors_.bottom_line));
      break;
    default:  // help, help_border, top_line: only stored
      break;
  }
}

}  // namespace lumo
