/*
 * Drives the color editor with scripted keys and checks three results: the color words in memory,
 * the text and attributes on the emulated screen, and the saved file. The fixture loads default
 * colors and opens a document, then each edit() call starts the editor again on item 0. Colors
 * changed by one edit() stay for the next, so the cases within a test build on each other. A
 * second TestReader stands for the next start of the program and sees only what reached the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/scripted_run.h"
#include "platform/key_codes.h"
#include "reader/color/color_items.h"
#include "tests/screen/plain_document.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

// The hint starts at column 56 of row 24, so messages have columns 0 to 55.
const std::string kHint = "F6 to go back   F1-HELP";

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ColorEditorTest : public ::testing::Test {
 protected:
  // A document is always shown when the editor runs; the main, highlight
  // and cursor select items redraw it.
  void SetUp() override {
    t.reader.colors.load_colors("colors.hdx");
    open_plain_document(t, docs, 30);
    t.reader.viewer.home_command();
  }

  ColorSet& colors() { return t.reader.colors.colors(); }

  // Runs the editor over the keys; when they run out before it is left, the
  // screen shows where it stood.
  void edit(const std::vector<KeyCode>& keys) {
    // Without a leaving key at the end, the script runs dry inside the editor; run_scripted then
    // returns and the last screen can be read.
    t.pc.push_keys(keys);
    run_scripted([&] { t.reader.colors.color_editor(); });
  }

  // The message part of row 24, before the hint.
  std::string message() {
    std::string text = t.pc.row_text(24).substr(0, 56);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::string label(int item) { return " " + std::string(kColorItems[static_cast<std::size_t>(item)].label); }

  // Relative names such as colors.hdx resolve in this folder. Both folders are declared before the
  // reader, so they outlive it.
  TempDir dir{true};
  TempDir docs;
  TestReader t;
};

// Item n belongs to word n / 2 of ColorSet, even for foreground and odd for background: 12 and 13
// are both bottom_line. Help, help border and top line (4, 5, 8 to 11) and the border's background
// (7) are passed over, and the walk wraps between 15 and 0.
TEST(ColorItems, UpAndDownVisitOnlyOfferedItems) {
  EXPECT_EQ(previous_offered_item(0), 15);
  EXPECT_EQ(next_offered_item(15), 0);
  EXPECT_EQ(next_offered_item(3), 6);
  EXPECT_EQ(next_offered_item(6), 12);
  EXPECT_EQ(previous_offered_item(12), 6);
  EXPECT_EQ(previous_offered_item(6), 3);
  EXPECT_EQ(next_offered_item(12), 13);
}

// Foreground counts modulo 16 in the low four bits, background modulo 8 in bits 4 to 6. A
// background step drops bit 7 (0x87 gives 0x17), while a foreground step keeps it (0xF5 gives
// 0xF6). The high byte is cleared: 0x1234 becomes 0x35.
TEST(ColorItems, StepRules) {
  struct Case {
    std::uint16_t word;
    int item;
    int step;
    std::uint16_t result;
  };
  const Case cases[] = {
      {0x0F, 0, +1, 0x00},   {0x07, 1, -1, 0x77},   {0x87, 1, +1, 0x17}, {0x00, 0, -1, 0x0F},  {0x70, 1, +1, 0x00},
      {0x1234, 0, +1, 0x35}, {0x1234, 1, +1, 0x44}, {0xF5, 6, +1, 0xF6}, {0x8F, 14, +1, 0x80},
  };
  for (const Case& c : cases)
    EXPECT_EQ(step_color_part(c.word, c.item, c.step), c.result) << std::hex << c.word << " item " << c.item;
}

TEST_F(ColorEditorTest, StartsOnItemZeroAndWalksTheOfferedItems) {
  edit({});
  EXPECT_EQ(message(), label(0));
  edit({key::Up});
  EXPECT_EQ(message(), label(15));
  edit({key::Up, key::Down});
  EXPECT_EQ(message(), label(0));
  edit({key::Down});  // every Alt-F9 starts again from item 0
  EXPECT_EQ(message(), label(1));
  edit({key::Down, key::Down, key::Down, key::Down});
  EXPECT_EQ(message(), label(6));
  edit({key::Down, key::Down, key::Down, key::Down, key::Down});
  EXPECT_EQ(message(), label(12));
  edit({key::Down, key::Down, key::Down, key::Down, key::Down, key::Up});
  EXPECT_EQ(message(), label(6));
}

TEST_F(ColorEditorTest, LeftAndRightStepTheSelectedPart) {
  colors().main = 0x0F;
  edit({key::Right});
  EXPECT_EQ(colors().main, 0x00);
  colors().main = 0x07;
  edit({key::Down, key::Left});
  EXPECT_EQ(colors().main, 0x77);
  colors().main = 0x87;
  edit({key::Down, key::Right});
  EXPECT_EQ(colors().main, 0x17);
  // From the default 0x70 the background goes 7, 0, 1, which leaves 0x10.
  edit({key::Up, key::Right, key::Right});  // item 15: cursor select background
  EXPECT_EQ(colors().cursor_select, 0x10);
}

TEST_F(ColorEditorTest, BottomLineItemsRecolorTheMessageLineWithoutRewritingIt) {
  struct Case {
    std::vector<KeyCode> to_item;
    std::uint16_t result;
  };
  // The order matters, as the color carries over: item 12 takes 0x07 to 0x08, then item 13 takes
  // 0x08 to 0x18.
  const Case cases[] = {
      {{key::Down, key::Down, key::Down, key::Down, key::Down}, 0x08},             // item 12, foreground
      {{key::Down, key::Down, key::Down, key::Down, key::Down, key::Down}, 0x18},  // item 13, background
  };
  for (const Case& c : cases) {
    edit(c.to_item);
    const std::string shown = t.pc.row_text(24);
    std::vector<KeyCode> keys = c.to_item;
    keys.push_back(key::Right);
    edit(keys);
    EXPECT_EQ(colors().bottom_line, c.result);
    EXPECT_EQ(t.pc.row_text(24), shown);
    for (int col = 0; col < 80; ++col) ASSERT_EQ(t.pc.attr_at(24, col), c.result) << col;
    // The row above still has the main color, so the recoloring stops at row 24.
    EXPECT_EQ(t.pc.attr_at(23, 0), 0x07);
  }
}

TEST_F(ColorEditorTest, BorderItemSetsTheBorderAtOnce) {
  // The default border is 0, so one step left wraps to 15.
  edit({key::Down, key::Down, key::Down, key::Down, key::Left});  // item 6
  EXPECT_EQ(colors().border, 0x0F);
  EXPECT_EQ(t.pc.border(), 0x0F);
}

TEST_F(ColorEditorTest, F10SavesTheDefaultsAsEighteenBytes) {
  edit({key::F10});
  EXPECT_EQ(file_bytes(dir.path() / "colors.hdx"),
            std::string("\x07\x00\x70\x00\x07\x00\x00\x00\x07\x00\x07\x00\x07\x00\x70\x00\x07\x00", 18));
  // The message is 22 characters long; blanks fill it up to the hint at column 56.
  EXPECT_EQ(t.pc.row_trimmed(24), " Color settings saved." + std::string(56 - 22, ' ') + kHint);
  EXPECT_EQ(t.pc.keys_left(), 0u);
}

TEST_F(ColorEditorTest, EscAndF9KeepTheColorsButNotTheFile) {
  // The second round starts from the first one's color: 0x07 becomes 0x08 with Esc, then 0x09 with
  // F9.
  for (KeyCode leave : {key::Esc, key::F9}) {
    edit({key::Down, key::Down, key::Down, key::Down, key::Down, key::Right, leave});
    EXPECT_FALSE(fs::exists(dir.path() / "colors.hdx"));
    EXPECT_EQ(t.pc.row_trimmed(24), std::string(56, ' ') + kHint);
    EXPECT_EQ(t.pc.attr_at(24, 60), colors().bottom_line);
  }
  EXPECT_EQ(colors().bottom_line, 0x09);
  TestReader next;
  next.reader.colors.load_colors("colors.hdx");
  EXPECT_EQ(next.reader.colors.colors().bottom_line, 0x07);
}

TEST_F(ColorEditorTest, TheNextStartUsesTheSavedColors) {
  edit({key::Down, key::Down, key::Down, key::Down, key::Down, key::Right, key::F10});
  TestReader next;
  next.reader.colors.load_colors("colors.hdx");
  EXPECT_EQ(next.reader.colors.colors().bottom_line, 0x08);
  next.reader.video.screen_init();
  // Even an empty message draws the hint, so column 60 shows the bottom line color.
  next.reader.screen.show_message("");
  EXPECT_EQ(next.pc.attr_at(24, 60), 0x08);
}

TEST_F(ColorEditorTest, F10WhenTheFileCannotBeWrittenSaysSoAndKeepsTheColors) {
  TestReader elsewhere;
  elsewhere.reader.colors.load_colors("missing-folder/colors.hdx");
  elsewhere.pc.push_keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Right, key::F10});
  // F10 ends the editor though the save fails, so no run_scripted is needed. This reader has no
  // document open, which item 12 allows because it redraws none.
  elsewhere.reader.colors.color_editor();
  EXPECT_EQ(elsewhere.pc.row_trimmed(24).substr(0, 24), " Can't write color file.");
  EXPECT_EQ(elsewhere.reader.colors.colors().bottom_line, 0x08);
}

TEST_F(ColorEditorTest, OtherKeysAreRefusedAndTheEditorGoesOn) {
  edit({'x', key::Right});
  // The step to the right after the refused key leaves the message standing.
  EXPECT_EQ(message(), " Invalid key.");
  EXPECT_EQ(t.pc.bells(), 1);
  EXPECT_EQ(colors().main, 0x08);
}

TEST_F(ColorEditorTest, ColrsetOfAnItemWithoutAWordIsAnInternalError) {
  // 16 and 17 would fall on the ninth word, reserved, which has no items. Each value gets its own
  // reader, since a fatal error ends the run.
  for (int item : {16, 17, -1}) {
    TestReader other;
    EXPECT_EQ(fatal_code_of(other, [&] { other.reader.colors.colrset(item); }), "co159") << item;
  }
}

}  // namespace
}  // namespace lumo::testing
