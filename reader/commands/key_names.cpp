/*
 * Turns a key code into the name shown to the reader by trying a fixed table, then ranges of
 * codes, then a hexadecimal fallback, so some text comes back for every code. The first match
 * wins: a key in the table keeps its own name even if its code also lies in the control range
 * tested later.
 */
#include "reader/commands/key_names.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/key_codes.h"

namespace lumo {

namespace {

struct Named {
  KeyCode key;
  std::string_view name;
};

// The keys whose name is not made from a pattern below.
constexpr std::array<Named, 36> kNamed = {{
    {key::Backspace, "Backspace"}, {key::Tab, "Tab"},         {key::Enter, "Enter"},
    {key::Esc, "Esc"},             {key::Space, "Space"},     {key::ShiftTab, "Shift-Tab"},
    {key::Home, "Home"},           {key::Up, "Up"},           {key::PgUp, "PgUp"},
    {key::Left, "Left"},           {key::Right, "Right"},     {key::End, "End"},
    {key::Down, "Down"},           {key::PgDn, "PgDn"},       {key::Ins, "Ins"},
    {key::Del, "Del"},             {key::CtrlHome, "Ctrl-Home"}, {key::CtrlUp, "Ctrl-Up"},
    {key::CtrlPgUp, "Ctrl-PgUp"},  {key::CtrlLeft, "Ctrl-Left"}, {key::CtrlRight, "Ctrl-Right"},
    {key::CtrlEnd, "Ctrl-End"},    {key::CtrlDown, "Ctrl-Down"}, {key::CtrlPgDn, "Ctrl-PgDn"},
    {key::AltHome, "Alt-Home"},    {key::AltUp, "Alt-Up"},    {key::AltPgUp, "Alt-PgUp"},
    {key::AltLeft, "Alt-Left"},    {key::AltRight, "Alt-Right"}, {key::AltEnd, "Alt-End"},
    {key::AltDown, "Alt-Down"},    {key::AltPgDn, "Alt-PgDn"}, {key::F11, "F11"},
    {key::F12, "F12"},             {key::ShiftF11, "Shift-F11"}, {key::ShiftF12, "Shift-F12"},
}};

// Alt with a letter, in the order of the alphabet.
constexpr std::array<KeyCode, 26> kAltLetters = {
    key::AltA, key::AltB, key::AltC, key::AltD, key::AltE, key::AltF, key::AltG, key::AltH, key::AltI,
    key::AltJ, key::AltK, key::AltL, key::AltM, key::AltN, key::AltO, key::AltP, key::AltQ, key::AltR,
    key::AltS, key::AltT, key::AltU, key::AltV, key::AltW, key::AltX, key::AltY, key::AltZ};

// The four blocks of ten function keys: alone, with Shift, Ctrl and Alt.
struct FunctionBlock {
  // The code of F1 in this block; F2 to F10 must follow it consecutively, since key_name works
  // from the offset.
  KeyCode first;
  std::string_view prefix;
};
constexpr std::array<FunctionBlock, 4> kFunctionBlocks = {
    {{key::F1, ""}, {key::ShiftF1, "Shift-"}, {key::CtrlF1, "Ctrl-"}, {key::AltF1, "Alt-"}}};

}  // namespace

std::string key_name(KeyCode key) {
  for (const Named& n : kNamed)
    if (n.key == key) return std::string(n.name);
  // An offset of 4 in the Shift block gives "Shift-F5". F11 and F12 lie outside these runs of ten,
  // which is why kNamed lists them.
  for (const FunctionBlock& b : kFunctionBlocks)
    if (key >= b.first && key < b.first + 10) return std::string(b.prefix) + "F" + std::to_string(key - b.first + 1);
  // The position in the table gives the letter, so the codes need not be consecutive: index 23 is
  // "Alt-X".
  for (std::size_t i = 0; i < kAltLetters.size(); ++i)
    if (kAltLetters[i] == key) return std::string("Alt-") + static_cast<char>('A' + i);
  if (key >= key::Alt1 && key <= key::Alt9) return "Alt-" + std::to_string(key - key::Alt1 + 1);
  // Tested apart from the other digits, because the offset sum above starts at 1 and cannot yield
  // 0.
  if (key == key::Alt0) return "Alt-0";
  // Code 2 becomes "Ctrl-B". Code 0 is kept out and falls through to the hexadecimal form.
  if (key >= 1 && key < ' ') return std::string("Ctrl-") + static_cast<char>('A' + key - 1);
  // Space is excluded because it would show as a blank; the table has already named it.
  if (key > ' ' && key < 0x7F) return std::string(1, static_cast<char>(key));
  std::array<char, 16> text{};
  // With a 32-bit unsigned the longest text is 14 characters, so it fits with its terminator.
  std::snprintf(text.data(), text.size(), "key 0x%X", static_cast<unsigned>(key));
  return text.data();
}

}  // namespace lumo
