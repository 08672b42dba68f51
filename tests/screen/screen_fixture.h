// A fresh reader with colours that tell the attribute words apart.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_reader.h"

namespace lumo::testing {

inline constexpr std::uint8_t kMain = 0x1E;
inline constexpr std::uint8_t kHighlight = 0x4F;
inline constexpr std::uint8_t kBottom = 0x2A;
inline constexpr std::uint8_t kSelect = 0x5B;

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() {
    ColorSet& c = t.reader.colors.colors();
    c.main = kMain;
    c.highlight = kHighlight;
    c.bottom_line = kBottom;
    c.cursor_select = kSelect;
  }

  Video& video() { return t.reader.video; }
  Screen& screen() { return t.reader.screen; }

  // One letter per cell of the row: N main, H highlight, B bottom line, S
  // cursor select, ? anything else.
  std::string attr_letters(int row, int first, int count) const {
    std::string out;
    for (int col = first; col < first + count; ++col) {
      switch (t.pc.attr_at(row, col)) {
        case kMain:
          out += 'N';
          break;
        case kHighlight:
          out += 'H';
          break;
        case kBottom:
          out += 'B';
          break;
        case kSelect:
          out += 'S';
          break;
        default:
          out += '?';
          break;
      }
    }
    return out;
  }

  // Row r shows the letter 'A' + r in every cell, in attribute 0x01.
  void fill_rows_with_letters() {
    auto& v = t.pc.video();
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenCols; ++col) {
        v[row * kRowBytes + col * 2] = static_cast<std::uint8_t>('A' + row);
        v[row * kRowBytes + col * 2 + 1] = 0x01;
      }
  }

  TestReader t;
};

}  // namespace lumo::testing
