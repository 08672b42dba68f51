// What of a document's bytes the library search takes as words, line by
// line: markup, hidden link data, format and end lines.
#include "fulltext/text_walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fulltext {
namespace {

// "n:word word" for each line with words.
class Collect : public LineSink {
 public:
  // The kind must be the one the walker was given, because for_each_word splits the shown text by
  // it.
  explicit Collect(TextKind kind) : kind_(kind) {}
  void line(std::uint32_t number, std::string_view shown) override {
    std::string words;
    for_each_word(shown, kind_, [&](std::string_view w) { words += (words.empty() ? "" : " ") + std::string(w); });
    if (words.empty()) return;
    if (!out.empty()) out += " | ";
    out += std::to_string(number) + ":" + words;
  }
  std::string out;

 private:
  TextKind kind_;
};

// Feeds the text in pieces of `piece` bytes, the last one shorter where needed, and returns the
// words in Collect's form. `piece` must not be 0, or the loop would not advance.
std::string words_of(TextKind kind, const std::string& text, std::size_t piece) {
  Collect c(kind);
  TextWalker w(kind);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
    // A false return means the walker wants no more bytes. finish still follows, and must add
    // nothing from beyond an end line: "before\n.Q\nafter\n" gives just "0:before".
    if (!w.feed({p, std::min(piece, text.size() - at)}, c)) break;
  }
  w.finish(c);
  return c.out;
}

// `text` is a std::string so that it can hold a NUL, and `words` is the expected result in
// Collect's form; `what` only labels a failure.
struct Case {
  const char* what;
  TextKind kind;
  std::string text;
  std::string words;
};

// Line numbers start at 0 and count hidden lines too. Some literals are split after a hex escape
// because the escape would otherwise swallow following hex digits, as in "\x1F" "471". The text
// with a NUL inside passes its length, 19, since it would otherwise end at that NUL.
const std::vector<Case> kCases = {
    {"letters fold as F7 folds them", TextKind::Plain, "Caf\x82 NA\x8BVE na\xA4o\n", "0:cafe naive nano"},
    {"highlight brackets are blanks", TextKind::Document, "[Title]here\n", "0:title here"},
    {"a backslash shows the next byte", TextKind::Plain, "back\\slash \\[x\n", "0:backslash x"},
    {"0x08 erases the cell before it", TextKind::Plain, "ab\bc N\bNA\bAM\bME\bE\n", "0:ac name"},
    {"an erased blank joins two words", TextKind::Plain, "ab \bcd\n", "0:abcd"},
    {"an index line's target is hidden", TextKind::Document, "\x1E   Apples\x1F" "471,12\n", "0:apples"},
    {"a list line's target is hidden", TextKind::Document, "Pears\x1F" "12345/7\n", "0:pears"},
    {"a CR ends the shown part", TextKind::Document, "text\r471,12\r\nnext\r\n", "0:text | 1:next"},
    {"NUL and 0x14 end it too", TextKind::Plain, std::string("one\0two\nthree\x14" "four\n", 19), "0:one | 1:three"},
    {"format lines are never shown", TextKind::Document, ".Fprint this\n.fshown\nafter\n", "1:fshown | 2:after"},
    {"an end line ends the text", TextKind::Document, "before\n.Q\nafter\n", "0:before"},
    {"so does a slash and small q", TextKind::Plain, "before\n/quit\nafter\n", "0:before"},
    {"a lone full stop is a shown line", TextKind::Plain, ".\n. x\n", "1:x"},
    {"0xFA and 0x1E are blanks", TextKind::Plain, "one\xFAtwo\x1Ethree\n", "0:one two three"},
    {"characters that fold to 0 part words", TextKind::Plain, "ab\xC4" "cd stra\xE1" "e\n", "0:ab cd stra e"},
    {"ae and AE are letters of their own", TextKind::Plain, "\x91sop \x92SOP\n", "0:\x91sop \x92sop"},
    {"link marks of documents are not words", TextKind::Document, "<A> Cats  <12> Dogs <abc>\n", "0:cats dogs abc"},
    {"plain files keep them", TextKind::Plain, "<A> Cats\n", "0:a cats"},
    {"a contents list: header and file names hidden", TextKind::Contents,
     "|Chapters\r\nChapter one|  ch1.txt\r\nSee a|b\r\n", "1:chapter one | 2:see a"},
    {"a plain file shows its bars", TextKind::Plain, "a|b\n", "0:a b"},
    {"a last line without LF counts", TextKind::Plain, "one\ntwo", "0:one | 1:two"},
    {"a word is cut at 64 characters", TextKind::Plain, std::string(70, 'x') + " y\n", "0:" + std::string(64, 'x') + " y"},
};

class TextWalkerCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextWalkerCases, GivesTheShownWords) {
  const Case& c = GetParam();
  EXPECT_EQ(words_of(c.kind, c.text, c.text.size() + 1), c.words) << c.what;
}

TEST_P(TextWalkerCases, PiecesOfAnySizeGiveTheSame) {
  const Case& c = GetParam();
  // Pieces of one byte put a boundary between every two bytes, so a backslash and the byte it
  // shows, a CR and its LF, or the two bytes of ".Q" arrive in separate feeds. The walker has to
  // carry its state from one call to the next.
  for (std::size_t piece : {1u, 2u, 3u, 7u}) EXPECT_EQ(words_of(c.kind, c.text, piece), c.words) << c.what << ", pieces of " << piece;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the index is used
// instead of `what`, which has blanks.
INSTANTIATE_TEST_SUITE_P(Texts, TextWalkerCases, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return "case" + std::to_string(param.index); });

TEST(TextWalker, ALongLineIsHandedOnInSegmentsOfOneLine) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "word ";
  text += "\nnext\n";
  struct Count : LineSink {
    std::vector<std::uint32_t> numbers;
    std::size_t cells = 0;
    void line(std::uint32_t n, std::string_view shown) override {
      numbers.push_back(n);
      cells += shown.size();
    }
  } count;
  TextWalker w(TextKind::Plain);
  w.feed({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, count);
  w.finish(count);
  // The long line reaches the sink in three calls that all carry number 0; the number moves on
  // with the LF, not with the call. A sink must not take each call for a new line.
  EXPECT_EQ(count.numbers, (std::vector<std::uint32_t>{0, 0, 0, 1}));
  // 2000 times the five cells of "word " make 10000, and "next" adds 4. Nothing is lost or
  // repeated where segments meet, and the LFs are not handed on.
  EXPECT_EQ(count.cells, 10000u + 4u);
}

}  // namespace
}  // namespace fulltext
