// The header of a stored document read from bytes that may be damaged:
// every length is checked against the bytes there are.
#include "fulltext/stored_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fulltext {
namespace {

void be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// N, 6 status bytes, the document record (length l, display letter, name),
// `between` (records before the text record), the text record and "text".
std::vector<std::uint8_t> document(const std::string& name, std::uint32_t l = 0, std::vector<std::uint8_t> between = {},
                                   std::int64_t n = -1) {
  // An l of 0 asks for the right length: 36 bytes before the name, the name and its NUL, so "Cats"
  // gives 41. The four bytes of the length field are not counted.
  if (l == 0) l = static_cast<std::uint32_t>(36 + name.size() + 1);
  std::vector<std::uint8_t> b;
  b.resize(4, 0);
  for (int i = 0; i < 6; ++i) b.push_back(i == 1 ? 'd' : 0);
  be32(b, l);
  b.push_back('D');
  b.push_back('M');
  b.resize(b.size() + 34, 0);
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  // Cuts or pads the record to l bytes, so whatever follows starts where the record claims to end.
  // With l = 20 the record stops at byte 34, before the name's place at 50.
  b.resize(10 + 4 + l, 0);
  b.insert(b.end(), between.begin(), between.end());
  be32(b, 12);
  b.push_back('V');
  b.resize(b.size() + 7, 0);
  for (char c : std::string("text\r\n")) b.push_back(static_cast<std::uint8_t>(c));
  // N counts the bytes after itself, so it is filled in last, over the four bytes kept free at the
  // start. A negative n asks for the true count; the 64-bit type keeps 0xFFFFFFFF distinct from
  // that -1.
  const std::uint32_t length = n < 0 ? static_cast<std::uint32_t>(b.size() - 4) : static_cast<std::uint32_t>(n);
  for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  return b;
}

// `length` is what the record claims and `bytes` what follows its length field, so the two can
// disagree. With `bytes` 0 the resize drops the type letter as well.
std::vector<std::uint8_t> record(char type, std::uint32_t length, std::size_t bytes) {
  std::vector<std::uint8_t> r;
  be32(r, length);
  r.push_back(static_cast<std::uint8_t>(type));
  r.resize(4 + bytes, 0);
  return r;
}

TEST(StoredDocument, ReadsTheNameTheLetterAndWhereTheTextBegins) {
  const auto d = document("Cats", 0, record('X', 9, 9));
  const auto h = read_stored_header(d);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->name, "Cats");
  EXPECT_EQ(h->display, 'M');
  EXPECT_EQ(h->status, 'd');
  // The length read back includes the four bytes of N: here N is 82 and the document has 86 bytes.
  EXPECT_EQ(h->length, d.size());
  EXPECT_EQ(std::string(d.begin() + h->text_offset, d.end()), "text\r\n");
}

TEST(StoredDocument, RefusesHeadersTheReaderCouldNotSetUp) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto short_length = document("Cats");
  // The document record of "Cats" spans bytes 14 to 54, so a cut at 30 falls inside it while its
  // length still says 41.
  short_length.resize(30);
  // Each case spoils one thing in an otherwise readable document. An N of 40, for instance, ends
  // the document at byte 44, but the text record only starts at 55.
  const Case cases[] = {
      {"fewer bytes than a document record", std::vector<std::uint8_t>(13, 0)},
      {"a document record shorter than its name field", document("Cats", 20)},
      {"a document record longer than the bytes", document("Cats", 60000)},
      {"cut inside the document record", short_length},
      {"no text record: a record runs to the end", document("Cats", 0, record('X', 400, 10))},
      {"a record of length 0", document("Cats", 0, record('X', 0, 0))},
      {"a header beyond the first 4096 bytes", document("Cats", 0, record('X', 5000, 5000))},
      {"a length N that ends before the text record", document("Cats", 0, {}, 40)},
      {"a length N past 4 GiB", document("Cats", 0, {}, 0xFFFFFFFF)},
  };
  for (const Case& c : cases) EXPECT_FALSE(read_stored_header(c.bytes)) << c.what;
}

TEST(StoredDocument, ANameWithoutItsNulEndsWithTheRecord) {
  auto d = document("Cats");
  d[10 + 40 + 4] = 'X';  // the NUL after "Cats", the last byte of the record
  const auto h = read_stored_header(d);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->name, "CatsX");
}

}  // namespace
}  // namespace fulltext
