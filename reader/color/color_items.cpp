/*
 * Walks the item table as a ring and steps colours by masked arithmetic.
 */
#include "reader/color/color_items.h"

namespace lumo {

int previous_offered_item(int item) {
  do {
    item = item == kFirstColorItem ? kLastColorItem : item - 1;
  } while (!kColorItems[static_cast<std::size_t>(item)].offered);
  return item;
}

int next_offered_item(int item) {
  // Needs at least one offered item to end; from 6 it skips to 12.
  do {
    item = item == kLastColorItem ? kFirstColorItem : item + 1;
  } while (!kColorItems[static_cast<std::size_t>(item)].offered);
  return item;
}

std::uint16_t step_color_part(std::uint16_t word, int item, int step) {
  const unsigned w = word;
  // As unsigned, -1 wraps under the mask: background 0 becomes 7, so 0x0F gives 0x7F.
  const unsigned s = static_cast<unsigned>(step);
  if (item % 2 == 0) return static_cast<std::uint16_t>((w & 0x00F0) | (((w & 0x000F) + s) & 0x000F));
  return static_cast<std::uint16_t>(((((w >> 4) & 7) + s) & 7) << 4 | (w & 0x000F));
}

}  // namespace lumo
