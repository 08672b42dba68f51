// Accented letters of code page 437 typed as backquote, base, mark
// ("`e'" gives 0x82). The table is searched in order; the first entry whose
// base and mark match gives the result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc.h"

namespace lumo {

struct AccentEntry {
  std::uint8_t base;
  std::uint8_t mark;
  std::uint8_t result;
};

inline constexpr std::uint8_t kAccentLead = 0x60;   // the backquote that starts a composition
inline constexpr std::uint8_t kDoubleQuote = 0x22;  // typed as a mark, counts as the colon

inline constexpr std::array<AccentEntry, 33> kAccentTable = {{
    {'C', ',', 0x80},  {'u', ':', 0x81},  {'e', '\'', 0x82}, {'a', '^', 0x83}, {'a', ':', 0x84}, {'a', '`', 0x85},
    {'c', ',', 0x87},  {'e', '^', 0x88},  {'e', ':', 0x89},  {'e', '`', 0x8A}, {'i', ':', 0x8B}, {'i', '^', 0x8C},
    {'i', '`', 0x8D},  {'A', ':', 0x8E},  {'E', '\'', 0x90}, {'o', '^', 0x93}, {'o', ':', 0x94}, {'o', '`', 0x95},
    {'u', '^', 0x96},  {'u', '`', 0x97},  {'y', ':', 0x98},  {'O', ':', 0x99}, {'U', ':', 0x9A}, {'a', '\'', 0xA0},
    {'i', '\'', 0xA1}, {'o', '\'', 0xA2}, {'u', '\'', 0xA3}, {'n', '~', 0xA4}, {'N', '~', 0xA5}, {'?', '?', 0xA8},
    {'1', '2', 0xAB},  {'1', '4', 0xAC},  {'!', '!', 0xAD},
}};

// True for the keys that may start a composition after the backquote;
// extended key codes (0x100 and above) never do.
bool is_accent_base(KeyCode key);

// The composed character for base and mark, or nothing when no entry matches.
std::optional<std::uint8_t> compose_accent(KeyCode base, KeyCode mark);

}  // namespace lumo
