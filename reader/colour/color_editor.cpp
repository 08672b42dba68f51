// The colour editor (Alt-F9): Up and Down choose an offered item, Left and
// Right step its colour and show the effect at once, F10 saves, Esc or F9
// leave without saving (the changes stay in effect).
#include "platform/key_codes.h"
#include "reader/colour/color_items.h"
#include "reader/colour/colours.h"
#include "reader/reader.h"

namespace lumo {

namespace {

constexpr int kMainWord = 0;
constexpr int kHighlightWord = 1;
constexpr int kBorderWord = 3;
constexpr int kBottomLineWord = 6;
constexpr int kCursorSelectWord = 7;
constexpr int kLastEditedWord = 7;
}  // namespace

void Colours::show_item(int item) { r_.screen.show_message(kColorItems[static_cast<std::size_t>(item)].label); }

void Colours::color_editor() {
  int item = kFirstColorItem;
  show_item(item);
  for (;;) {
    switch (const KeyCode key = r_.video.get_key()) {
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
        r_.screen.show_message(save_colors() ? "Color settings saved." : "Can't write color file.");
        return;
      case key::Esc:
      case key::F9:
        r_.screen.show_message("");
        return;
      default:
        r_.service.invalid_key();
        break;
    }
  }
}

void Colours::colrset(int item) {
  const int word = item / 2;
  if (item < 0 || word > kLastEditedWord) r_.service.internal_error("color", 159, "colrset: internal error");
  switch (word) {
    case kMainWord:
    case kHighlightWord:
    case kCursorSelectWord:
      redraw_document();
      break;
    case kBorderWord:
      r_.video.set_border(static_cast<std::uint8_t>(colors_.border));
      break;
    case kBottomLineWord:
      r_.video.fill_attributes(kMessageRow, 0, kMessageRow, kScreenCols - 1,
                               static_cast<std::uint8_t>(colors_.bottom_line));
      break;
    default:  // help, help_border, top_line: only stored
      break;
  }
}

void Colours::redraw_document() { r_.viewer.home_command(); }

}  // namespace lumo
