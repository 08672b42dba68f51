#include "hdx/cp437_fold.h"

#include <gtest/gtest.h>

#include "hdx/cp437.h"

namespace {

struct FoldCase {
  const char* input;
  const char* expected;
  std::size_t mapped;
  std::size_t unmapped;
};

TEST(Cp437Fold, KeepsTheCodePageAndMapsTheRest) {
  const FoldCase cases[] = {
      {"plain ASCII", "plain ASCII", 0, 0},
      {"caf\xc3\xa9 \xc3\x84rger", "caf\xc3\xa9 \xc3\x84rger", 0, 0},           // é and Ä are in the code page
      {"a\xe2\x80\x93" "b\xe2\x80\x94" "c", "a-b-c", 2, 0},                        // en and em dash
      {"\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\x98it\xe2\x80\x99s", "\"quoted\" 'it's", 4, 0},
      {"wait\xe2\x80\xa6", "wait...", 1, 0},                                       // ellipsis
      {"\xe2\x80\xa2 item", "\xe2\x88\x99 item", 1, 0},                            // bullet -> bullet operator
      {"\xc5\x81\xc3\xb3" "d\xc5\xba", "L\xc3\xb3" "dz", 2, 0},                    // Ł and ź lose their marks
      {"e\xcc\x81", "e", 1, 0},                                                    // a combining accent is dropped
      {"soft\xc2\xadhyphen", "softhyphen", 1, 0},
      {"snow\xe2\x98\x83", "snow?", 0, 1},                                         // no nearest form
  };
  for (const auto& c : cases) {
    hdx::FoldCounts counts;
    const std::string out = hdx::fold_to_cp437(c.input, counts);
    EXPECT_EQ(out, c.expected) << c.input;
    EXPECT_EQ(counts.mapped, c.mapped) << c.input;
    EXPECT_EQ(counts.unmapped, c.unmapped) << c.input;
    EXPECT_TRUE(hdx::utf8_to_cp437(out).has_value()) << c.input;
  }
}

TEST(Cp437Fold, MalformedBytesBecomeQuestionMarks) {
  hdx::FoldCounts counts;
  EXPECT_EQ(hdx::fold_to_cp437("a\xff" "b\xe2\x80", counts), "a?b??");
  EXPECT_EQ(counts.malformed, 3u);
}

TEST(Cp437Fold, NamesCharactersForMessages) {
  EXPECT_EQ(hdx::describe_character(0x2010), "U+2010 HYPHEN");
  EXPECT_EQ(hdx::describe_character(0x2603), "U+2603");
  EXPECT_TRUE(hdx::cp437_has(0x2591));
  EXPECT_FALSE(hdx::cp437_has(0x2603));
}

}  // namespace

namespace {

TEST(Cp437Text, ATextTurnsToUtf8AsItsBytesOneByOneAndBack) {
  // Every byte, in runs of ASCII of every length from 0 to 20 between
  // bytes of the upper half, and at both ends of the text.
  std::string text;
  for (int b = 0; b < 256; ++b) {
    text += char(b);
    text.append(std::size_t(b % 21), char('a' + b % 26));
  }
  for (const std::string& s : {text, text.substr(1), text.substr(0, text.size() - 1), std::string("\x80"),
                               std::string("abcdefgh\xff"), std::string()}) {
    std::string one_by_one;
    for (char c : s) one_by_one += hdx::cp437_to_utf8(std::string(1, c));
    const std::string utf8 = hdx::cp437_to_utf8(s);
    EXPECT_EQ(utf8, one_by_one);
    EXPECT_EQ(hdx::utf8_to_cp437(utf8), s);
  }
}

}  // namespace
