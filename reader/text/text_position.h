// TextPos: how the reader names a line of the current document.
//
//   0                     no line (before the first / after the last line)
//   offset + POS_BIAS     the line whose first byte is at that document offset
//
// The header comes first in every document, so a line's TextPos is never 0.
// A TextPos means something only for the document current when it was made.
#pragma once

#include <cstdint>

namespace lumo {

using TextPos = std::int32_t;

inline constexpr TextPos POS_BIAS = 101;

}  // namespace lumo
