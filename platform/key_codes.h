// The PC key codes that read_key returns, by name: the character for a key
// that has one, else 0x100 + the key's scan code (with Shift, Ctrl or Alt
// the BIOS gives other scan codes). Every key the reader, the key decoder and
// the tests name is here; nothing else writes a key code as a number.
#pragma once

#include "platform/pc.h"

namespace lumo::key {

// The first code of a key without a character; codes below it are the
// character the key typed.
inline constexpr KeyCode FirstExtended = 0x100;
// The last code a key can have: the key table has room for 0 to LastExtended.
inline constexpr KeyCode LastExtended = 0x1FF;

// Keys with a character: the character itself.
inline constexpr KeyCode CtrlB = 0x02, CtrlC = 0x03, Backspace = 0x08, Tab = 0x09, Enter = 0x0D, CtrlZ = 0x1A,
                         Esc = 0x1B, Space = ' ';
inline constexpr KeyCode CtrlN = 0x0E, CtrlP = 0x10, CtrlR = 0x12;

// Alt with a letter: 0x100 + the letter key's scan code.
inline constexpr KeyCode AltA = 0x11E, AltB = 0x130, AltC = 0x12E, AltD = 0x120, AltE = 0x112, AltF = 0x121,
                         AltG = 0x122;
inline constexpr KeyCode AltH = 0x123, AltI = 0x117, AltJ = 0x124, AltK = 0x125, AltL = 0x126, AltM = 0x132,
                         AltN = 0x131;
inline constexpr KeyCode AltO = 0x118, AltP = 0x119, AltQ = 0x110, AltR = 0x113, AltS = 0x11F, AltT = 0x114,
                         AltU = 0x116;
inline constexpr KeyCode AltV = 0x12F, AltW = 0x111, AltX = 0x12D, AltY = 0x115, AltZ = 0x12C;

// Alt with the other keys of the main block.
inline constexpr KeyCode AltBackspace = 0x10E, ShiftTab = 0x10F, AltLeftBracket = 0x11A, AltRightBracket = 0x11B,
                         AltEnter = 0x11C;
inline constexpr KeyCode AltSemicolon = 0x127, AltQuote = 0x128, AltBackquote = 0x129, AltBackslash = 0x12B;
inline constexpr KeyCode AltComma = 0x133, AltPeriod = 0x134, AltSlash = 0x135, AltTab = 0x1A5;
inline constexpr KeyCode Alt1 = 0x178, Alt2 = 0x179, Alt3 = 0x17A, Alt4 = 0x17B, Alt5 = 0x17C, Alt6 = 0x17D,
                         Alt7 = 0x17E, Alt8 = 0x17F, Alt9 = 0x180;
inline constexpr KeyCode Alt0 = 0x181, AltMinus = 0x182, AltEquals = 0x183, CtrlAt = 0x103;

// The function keys: F1-F10 from 0x13B, with Shift from 0x154, with Ctrl
// from 0x15E, with Alt from 0x168; F11 and F12 came later and sit apart.
inline constexpr KeyCode F1 = 0x13B, F2 = 0x13C, F3 = 0x13D, F4 = 0x13E, F5 = 0x13F, F6 = 0x140, F7 = 0x141, F8 = 0x142,
                         F9 = 0x143, F10 = 0x144;
inline constexpr KeyCode ShiftF1 = 0x154, ShiftF2 = 0x155, ShiftF3 = 0x156, ShiftF4 = 0x157, ShiftF5 = 0x158,
                         ShiftF6 = 0x159, ShiftF7 = 0x15A, ShiftF8 = 0x15B, ShiftF9 = 0x15C, ShiftF10 = 0x15D;
inline constexpr KeyCode CtrlF1 = 0x15E, CtrlF2 = 0x15F, CtrlF3 = 0x160, CtrlF4 = 0x161, CtrlF5 = 0x162, CtrlF6 = 0x163,
                         CtrlF7 = 0x164, CtrlF8 = 0x165, CtrlF9 = 0x166, CtrlF10 = 0x167;
inline constexpr KeyCode AltF1 = 0x168, AltF2 = 0x169, AltF3 = 0x16A, AltF4 = 0x16B, AltF5 = 0x16C, AltF6 = 0x16D,
                         AltF7 = 0x16E, AltF8 = 0x16F, AltF9 = 0x170, AltF10 = 0x171;
inline constexpr KeyCode F11 = 0x185, F12 = 0x186, ShiftF11 = 0x187, ShiftF12 = 0x188;
inline constexpr KeyCode CtrlF11 = 0x189, CtrlF12 = 0x18A, AltF11 = 0x18B, AltF12 = 0x18C;

// The cursor block, alone (Shift gives the same codes), with Ctrl and with Alt.
inline constexpr KeyCode Home = 0x147, Up = 0x148, PgUp = 0x149, Left = 0x14B, Right = 0x14D;
inline constexpr KeyCode End = 0x14F, Down = 0x150, PgDn = 0x151, Ins = 0x152, Del = 0x153;
inline constexpr KeyCode CtrlHome = 0x177, CtrlUp = 0x18D, CtrlPgUp = 0x184, CtrlLeft = 0x173, CtrlRight = 0x174;
inline constexpr KeyCode CtrlEnd = 0x175, CtrlDown = 0x191, CtrlPgDn = 0x176, CtrlIns = 0x192, CtrlDel = 0x193;
inline constexpr KeyCode AltHome = 0x197, AltUp = 0x198, AltPgUp = 0x199, AltLeft = 0x19B, AltRight = 0x19D;
inline constexpr KeyCode AltEnd = 0x19F, AltDown = 0x1A0, AltPgDn = 0x1A1, AltIns = 0x1A2, AltDel = 0x1A3;

}  // namespace lumo::key
