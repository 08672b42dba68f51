// What the reader is given to act on: a key (a character code, or 0x100 +
// the BIOS scan code of a key without a character) or a mouse report (a
// button pressed or released, or a wheel notch, at a cell of the 80x25
// screen).
//
// The terminal backend turns the terminal's reports into mouse reports
// (only while reporting is on, and only for cells of the screen); the
// headless backend takes them from a script. Keys and mouse reports arrive
// in one stream, in the order they came.
#pragma once

#include <cstdint>
#include <variant>

namespace lumo {

enum class MouseButton : std::uint8_t { kLeft, kMiddle, kRight, kWheelUp, kWheelDown };

struct MouseEvent {
  MouseButton button = MouseButton::kLeft;
  bool released = false;  // a button let go; a wheel notch is never released
  int row = -1;           // cell of the screen, 0..24 and 0..79
  int col = -1;

  bool operator==(const MouseEvent&) const = default;
};

// One thing typed or reported: a key code or a mouse report.
using KeyCode = std::uint16_t;
using Input = std::variant<KeyCode, MouseEvent>;

}  // namespace lumo
