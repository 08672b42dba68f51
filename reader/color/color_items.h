// The items of the colour editor: two for each of the first eight colour
// words, item 2k the foreground of word k and item 2k + 1 its background.
// The editor visits only the offered items.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumo {

struct ColorItem {
  bool offered;
  std::string_view label;  // shown on the message line while selected
};

inline constexpr int kFirstColorItem = 0;
inline constexpr int kLastColorItem = 15;

inline constexpr std::array<ColorItem, kLastColorItem + 1> kColorItems = {{
    {true, "Set main foreground color"},
    {true, "Set main background color"},
    {true, "Set highlight foreground color"},
    {true, "Set highlight background color"},
    {false, "Set help foreground color"},
    {false, "Set help background color"},
    {true, "Set border color"},
    {false, "Set main border background color"},
    {false, "Set help border foreground color"},
    {false, "Set help border background color"},
    {false, "Set top line foreground color"},
    {false, "Set top line background color"},
    {true, "Set bottom line foreground color"},
    {true, "Set bottom line background color"},
    {true, "Set cursor select foreground color"},
    {true, "Set cursor select background color"},
}};

// The offered item before / after the given one, wrapping from the first
// item to the last and back.
int previous_offered_item(int item);
int next_offered_item(int item);

// The word with the item's part stepped by +1 or -1: a foreground cycles
// 0..15 keeping bits 4-7; a background cycles 0..7 keeping the foreground
// and clearing the blink bit. The high byte becomes 0 either way.
std::uint16_t step_color_part(std::uint16_t word, int item, int step);

}  // namespace lumo
