// The PC key codes that read_key returns, by name: the character for a key
// that has one, else 0x100 + the key's scan code.
#pragma once

#include "platform/pc.h"

namespace lumo::key {

inline constexpr KeyCode Backspace = 0x08, Tab = 0x09, Enter = 0x0D, Esc = 0x1B, Space = ' ';
inline constexpr KeyCode AltX = 0x12D, AltV = 0x12F;
inline constexpr KeyCode F1 = 0x13B, F2 = 0x13C, F3 = 0x13D, F5 = 0x13F, F6 = 0x140, F7 = 0x141;
inline constexpr KeyCode F9 = 0x143, F10 = 0x144;
inline constexpr KeyCode Home = 0x147, Up = 0x148, PgUp = 0x149, Left = 0x14B, Right = 0x14D;
inline constexpr KeyCode End = 0x14F, Down = 0x150, PgDn = 0x151;
inline constexpr KeyCode ShiftF7 = 0x15A, ShiftF10 = 0x15D, CtrlF8 = 0x165;
inline constexpr KeyCode AltF8 = 0x16F, AltF9 = 0x170, AltF10 = 0x171;

}  // namespace lumo::key
