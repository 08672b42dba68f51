// The site shows every byte as the reader's terminal backend shows it on a
// UTF-8 terminal; hdxbuild keeps its own list of the control-code glyphs,
// held equal to the backend's here.
#include <gtest/gtest.h>

#include "html/html_text.h"
#include "platform/terminal/cp437_glyphs.h"

namespace {

TEST(HtmlGlyphs, ControlCodesLookAsOnTheReadersScreen) {
  for (int code = 0; code < 0x20; ++code)
    EXPECT_EQ(hdx::html::control_glyph(uint8_t(code)), lumo::cp437_to_unicode(uint8_t(code))) << code;
  EXPECT_EQ(hdx::html::control_glyph(0x7F), lumo::cp437_to_unicode(0x7F));
  EXPECT_EQ(hdx::html::control_glyph('A'), 0u);
}

}  // namespace
