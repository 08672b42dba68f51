/*
 * Pins down the helpers for names, text, bytes and document ids at their limits: empty input, full
 * buffers, high characters and over-long names. The helpers keep no state between calls, so each
 * test stands alone and compares results with fixed values.
 */
#include "reader/service/text_helpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "reader/service/byte_order.h"
#include "reader/service/docid.h"

namespace lumo {
namespace {

TEST(NameHash, MatchesTheValuesVolumesAreBuiltWith) {
  struct Case {
    const char* name;
    std::uint16_t hash;
  };
  // The equal values for abc and ABC show that letter case does not change the hash.
  for (const Case& c : {Case{"", 0}, Case{"a", 2306}, Case{"abc", 9321}, Case{"ABC", 9321}, Case{"index", 2813}}) {
    EXPECT_EQ(name_hash(c.name), c.hash) << c.name;
  }
}

TEST(NameHash, HighCharactersCountAsSignedBytes) {
  // 0x84 widened as a signed byte adds 0xFF00 before the mask; as an
  // unsigned byte it would give another hash.
  const std::uint16_t h = static_cast<std::uint16_t>(((1 * 15073u + 0xFFA4u) & 0x7FFF) * 15073u & 0x7FFF);
  // Signed, the sum 15073 + 65444 is masked to 14981 and the hash is 4325; with 0xA4 in place of
  // 0xFFA4 it would be 29157.
  EXPECT_EQ(name_hash("\x84"), h);
  EXPECT_LE(name_hash("\xFF\xFE\x80 long name with many characters"), 0x7FFF);
}

TEST(PrefixMatch, FoldsOnlyAsciiLetters) {
  EXPECT_TRUE(prefix_match("Index", "ind"));
  EXPECT_FALSE(prefix_match("ind", "Index"));
  EXPECT_TRUE(prefix_match("anything", ""));
  EXPECT_TRUE(prefix_match("", ""));
  EXPECT_FALSE(prefix_match("\x84x", "\x8Ex"));  // Ä is not folded to ä
  // These two differ by 0x20, just as A and a do, so folding by that bit alone would match them.
  EXPECT_FALSE(prefix_match("[", "{"));          // only A-Z are folded
}

TEST(CopyUntil, StopsAtSizeStopSetOrEnd) {
  std::array<char, 1> one{'x'};
  // A buffer of one has room for the terminator only, so nothing is copied.
  EXPECT_EQ(copy_until("vudisk", one, "."), 0u);
  EXPECT_EQ(one[0], '\0');

  std::array<char, 40> buf{};
  EXPECT_EQ(copy_until("vudisk", buf, "."), 6u);
  EXPECT_STREQ(buf.data(), "vudisk");

  EXPECT_EQ(copy_until("command1.c", buf, "."), 8u);
  EXPECT_STREQ(buf.data(), "command1");

  std::array<char, 4> small{};
  EXPECT_EQ(copy_until("abcdef", small, "."), 3u);
  EXPECT_STREQ(small.data(), "abc");
}

TEST(SkipBlanks, SkipsOnlySpaces) {
  EXPECT_EQ(skip_blanks("   x"), 3u);
  // A tab ends the run, like any other character.
  EXPECT_EQ(skip_blanks(" \tx"), 1u);
  EXPECT_EQ(skip_blanks("    "), 4u);
}

TEST(Bytes, BigEndianNumbersAndReversal) {
  const std::uint8_t be32[] = {0x00, 0x01, 0x02, 0x03};
  EXPECT_EQ(get_be32(be32), 66051u);
  const std::uint8_t be16[] = {0xFF, 0xFE};
  EXPECT_EQ(get_be16(be16), 65534u);

  std::uint8_t four[] = {1, 2, 3, 4};
  reverse_bytes(four, 4);
  EXPECT_EQ(std::memcmp(four, "\x04\x03\x02\x01", 4), 0);
  std::uint8_t odd[] = {1, 2, 3};
  // The second pointer names the last byte itself, not the place after it.
  reverse_span(odd, odd + 2);
  EXPECT_EQ(std::memcmp(odd, "\x03\x02\x01", 3), 0);
  std::uint8_t single[] = {9};
  reverse_bytes(single, 1);
  EXPECT_EQ(single[0], 9);
}

TEST(TrimLineEnd, CutsLineEndsThenBlanks) {
  EXPECT_EQ(trim_line_end("abc  \r\n"), "abc");
  EXPECT_EQ(trim_line_end("     "), "");
  EXPECT_EQ(trim_line_end("a\t\n"), "a\t");
  // Line ends go first, in any mix, and then the spaces they had hidden; leading spaces stay.
  EXPECT_EQ(trim_line_end(" x \n\n\r"), " x");
}

TEST(DocIds, KindsAndTheirNumbers) {
  const DocId vol = docid_for(0x1234, 0x00ABCDEF);
  EXPECT_EQ(vol.kind(), kDocidVolume);
  EXPECT_EQ(docid_volume(vol), 0x1234);
  EXPECT_EQ(docid_offset(vol), 0x00ABCDEFu);

  DocId file;
  EXPECT_TRUE(docid_make_file(file, "notes.txt"));
  EXPECT_EQ(file.kind(), kDocidPlainFile);
  EXPECT_EQ(file.file_name(), "notes.txt");
  EXPECT_EQ(docid_volume(file), 0);
  EXPECT_EQ(docid_offset(file), 0u);

  // All 64 bytes take part in the comparison.
  DocId a = file;
  // Byte 63 lies far beyond the end of the name, yet it makes the ids differ.
  a.bytes[63] = 1;
  EXPECT_FALSE(docid_same(a, file));
  DocId copy;
  docid_copy(copy, a);
  EXPECT_TRUE(docid_same(copy, a));

  DocId too_long;
  EXPECT_FALSE(docid_make_file(too_long, std::string(100, 'n')));
  // The call reports failure but still leaves a usable name, cut to 62 characters with a zero
  // after it.
  EXPECT_EQ(too_long.file_name().size(), 62u);
  EXPECT_EQ(too_long.bytes[63], 0);
}

}  // namespace
}  // namespace lumo
