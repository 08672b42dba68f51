/*
 * Checks that changing a main or highlight color in the editor redraws the open document from its
 * first line, even when the reader had paged down.
 */
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "tests/screen/plain_document.h"

namespace lumo::testing {
namespace {

TEST(ColorRedraw, ChangingTheMainColorRedrawsTheDocumentFromItsTop) {
  TempDir dir(true);
  TestReader t;
  open_plain_document(t, dir, 60);
  t.reader.viewer.home_command();
  t.reader.viewer.page_down();
  // Without this check the test would pass even if nothing were redrawn.
  ASSERT_NE(t.pc.row_trimmed(0), numbered_line(0));
  t.pc.push_keys({key::Right, key::Esc});
  t.reader.colors.color_editor();
  EXPECT_EQ(t.reader.colors.colors().main, 0x08);
  EXPECT_EQ(t.pc.row_trimmed(0), numbered_line(0));
  EXPECT_EQ(t.pc.attr_at(0, 0), 0x08);
  // Column 70 lies beyond the text, so blanks are recolored too.
  EXPECT_EQ(t.pc.attr_at(23, 70), 0x08);
}

TEST(ColorRedraw, ChangingTheHighlightBackgroundRedrawsTheDocument) {
  TempDir dir(true);
  TestReader t;
  open_plain_document(t, dir, 60);
  t.reader.viewer.home_command();
  t.reader.viewer.page_down();
  // The background steps from 7 to 0, turning 0x70 into 0x00.
  t.pc.push_keys({key::Down, key::Down, key::Down, key::Right, key::Esc});  // item 3
  t.reader.colors.color_editor();
  EXPECT_EQ(t.reader.colors.colors().highlight, 0x00);
  EXPECT_EQ(t.pc.row_trimmed(0), numbered_line(0));
}

}  // namespace
}  // namespace lumo::testing
