// Set-up of documents made of bytes: in-memory documents with hand-made
// headers, and plain files.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "reader/screen/char_class.h"
#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

// Builds documents byte by byte, sets them up in a reader and checks what the set-up derives from
// the header: the mode, the header's length, the links, the legend and the first text position.
// The fixture's tests go through set_up, or call setupdoc directly where a refusal or an internal
// error is expected, and then read the outcome through cur(). A refusal returns 0 and must leave
// the earlier document current and readable, while an internal error is caught as a code string.
// The last test damages header bytes at random and gives each round a fresh reader.
class DocumentSetupTest : public TextTest {
 protected:
  const CurrentDoc& cur() { return doc().current(); }
  DocId with_links(char display, const std::vector<std::string>& entries) {
    return memory(record_document(doc_record(display) + link_record(entries) + text_record(), "text\n"));
  }
};

TEST_F(DocumentSetupTest, DisplayLetterAndLinksGiveTheMode) {
  struct Case {
    char display;
    std::vector<std::string> entries;
    DisplayMode mode;
  };
  const std::vector<Case> cases = {
      {'X', {link_entry('1', 0, 1, 100)}, MODE_MENU},
      {'X', {link_entry('Z', 0, 1, 100)}, MODE_TEXT},
      {'T', {}, MODE_TEXT},
      {'M', {}, MODE_MENU},
      {'I', {link_entry('1', 0, 1, 100)}, MODE_INDEX},
      {'L', {link_entry('1', 0, 1, 100)}, MODE_LIST},
  };
  for (const Case& c : cases) {
    set_up(with_links(c.display, c.entries));
    EXPECT_EQ(cur().mode, c.mode) << c.display << " " << c.entries.size();
  }
}

TEST_F(DocumentSetupTest, HeaderFieldsAndOwnLinks) {
  const std::string records = doc_record('M') + link_record({link_entry('A', 0, 1, 100), link_entry('Z', 0, 1, 200)}) +
                              other_record('X', "passed over") + text_record(66);
  set_up(memory(record_document(records, "first\n")));
  // Ten bytes stand before the first record, so the text starts at 10 plus the length of all
  // records, the passed-over one included.
  EXPECT_EQ(cur().header_length, 10 + records.size());
  EXPECT_EQ(cur().doc_width, 66);
  EXPECT_EQ(cur().link_record_offset, 10 + doc_record('M').size());
  EXPECT_EQ(cur().link_count, 2);
  // A record's length leaves out its own four bytes: one for the letter L, two for the count and
  // nine for each of the two entries give 21.
  EXPECT_EQ(cur().link_record_length, 3 + 18);
  // The Z link is left out of this count, though it is in link_count and in the legend.
  EXPECT_EQ(cur().counted_links, 1);
  EXPECT_EQ(doc().legend(), " A Z");
  EXPECT_EQ(pool().cur_ptr(), pool().cur_buf()->text() + cur().header_length);
  EXPECT_EQ(line_at(doc().next_line(0)), "first");
}

TEST_F(DocumentSetupTest, LegendOfKeyLabelsAndItsCut) {
  // Code 1 goes with a character and code 2 with a key's scan code. The third entry has no
  // printable label but keeps its leading blank, hence the two blanks before AB.
  set_up(with_links('T', {link_entry(1, 27, 1, 1), link_entry(2, 60, 1, 1), link_entry(1, 1, 1, 1),
                          link_entry('A', 'B', 1, 1)}));
  EXPECT_EQ(doc().legend(), " <Esc> <F2>  AB");

  std::vector<std::string> thirty;  // " A" thirty times: 60 characters, a blank at 50
  for (int i = 0; i < 30; ++i) thirty.push_back(link_entry('A', 0, 1, 1));
  set_up(with_links('T', thirty));
  // The cut falls at the blank at offset 50: 50 characters stay and three dots follow, which makes
  // 53.
  EXPECT_EQ(doc().legend().size(), 53u);
  EXPECT_EQ(doc().legend().substr(46), " A A...");
}

TEST_F(DocumentSetupTest, PlainFilesAndContentsLists) {
  set_up(plain("toc.txt", "|Title\n.Fformat\n.Fmore\nChapter | ch1.txt\n"));
  EXPECT_EQ(cur().mode, MODE_INDEX);
  EXPECT_EQ(cur().submode, 1);
  // The title line and the format lines after it form the header: 7 + 9 + 7 bytes, line feeds
  // included.
  EXPECT_EQ(cur().header_length, 23);
  EXPECT_EQ(t.reader.video.char_class('|'), CC_END);
  EXPECT_TRUE(doc().is_contents_list());
  EXPECT_EQ(line_at(doc().next_line(0)), "Chapter | ch1.txt");

  set_up(plain("p.txt", "a | b\n"));
  EXPECT_EQ(cur().mode, MODE_TEXT);
  EXPECT_EQ(cur().submode, 0);
  EXPECT_EQ(cur().header_length, 0);
  EXPECT_EQ(t.reader.video.char_class('|'), CC_TEXT);

  // A library document after a contents list shows the bar as a character.
  set_up(plain("toc.txt", "|Title\nx | y\n"));
  set_up(with_links('T', {}));
  EXPECT_EQ(t.reader.video.char_class('|'), CC_TEXT);
}

TEST_F(DocumentSetupTest, RefusalsLeaveTheCurrentDocument) {
  std::string text;
  // About 14,600 bytes, more than one chunk holds, so reaching the last line after a refusal needs
  // further reads from the file.
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + std::string(40, '.') + "\n";
  const DocId current = plain("cur.txt", text);
  set_up(current);
  const TextPos third = doc().next_line(doc().next_line(doc().next_line(0)));

  struct Case {
    const char* what;
    std::function<DocId()> make;  // the in-memory document holds one document at a time
  };
  DocId missing;
  docid_make_file(missing, "missing.txt");
  const std::string doc_rec = doc_record('M');
  std::string long_doc_rec = doc_rec;
  long_doc_rec.replace(0, 4, be32(5000));
  std::string long_link = link_record({link_entry('A', 0, 1, 1)});
  long_link.replace(0, 4, be32(400));  // within 512, past the chunk
  // A length of 1 covers the letter alone and leaves no room for the count.
  std::string short_link = be32(1) + "L";
  const std::vector<Case> cases = {
      {"all-zero docid", [&] { return DocId{}; }},
      {"missing file", [&] { return missing; }},
      {"truncated header", [&] { return memory(std::string(12, '\0')); }},
      {"document record shorter than its fields", [&] { return memory(record_document(be32(8) + "D" + "MXXX" + text_record(), "t\n")); }},
      {"document record past the chunk", [&] { return memory(record_document(long_doc_rec + text_record(), "t\n")); }},
      {"no text record", [&] { return memory(record_document(doc_rec + other_record('X', "x"), "t\n")); }},
      {"text record cut short", [&] { return memory(record_document(doc_rec, std::string("\0\0\0\x08V", 5))); }},
      {"other record past the chunk", [&] { return memory(record_document(doc_rec + be32(9000) + "X", "t\n")); }},
      {"link record past the chunk", [&] { return memory(record_document(doc_rec + long_link + text_record(), "t\n")); }},
      {"link record without its count", [&] { return memory(record_document(doc_rec + short_link + text_record(), "t\n")); }},
      {"contents header longer than the chunk", [&] { return plain("long.txt", "|" + std::string(5000, 't') + "\nx\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(doc().setupdoc(c.make(), 1), 0);
    EXPECT_EQ(cur().ref, current);
    EXPECT_EQ(cur().mode, MODE_TEXT);
    // The current document reads on from its own file.
    EXPECT_EQ(line_at(doc().next_line(third)).substr(0, 7), "line 3.");
    EXPECT_EQ(line_at(doc().prev_line(0)).substr(0, 8), "line 299");
    // A plain file without a header has its first line at text offset 0, which is position
    // POS_BIAS.
    EXPECT_EQ(doc().next_line(0), POS_BIAS);
  }
}

TEST_F(DocumentSetupTest, LinkRecordOver512BytesIsAnInternalError) {
  std::vector<std::string> entries(57, link_entry('A', 0, 1, 1));  // 7 + 513 bytes
  const DocId id = memory(record_document(doc_record('M') + link_record(entries) + text_record(), "t\n"));
  EXPECT_EQ(fatal_code_of(t, [&] { doc().setupdoc(id, 0); }), "do943");
}

TEST_F(DocumentSetupTest, LinkRecordOfExactly512BytesIsTaken) {
  std::string entries_bytes;
  std::vector<std::string> entries(56, link_entry('A', 0, 1, 1));
  std::string record = link_record(entries);
  // The 56 entries take 7 + 504 = 511 bytes, so a single zero byte is added.
  record += std::string(512 - record.size(), '\0');  // pad within the record
  // The length field must be raised to match, again without its own four bytes: 512 - 4 = 508. The
  // count stays at 56, so the padding is not taken for a link.
  record.replace(0, 4, be32(508));
  set_up(memory(record_document(doc_record('T') + record + text_record(), "t\n")));
  EXPECT_EQ(cur().link_record_length, 508);
  EXPECT_EQ(cur().counted_links, 56);
}

// Headers damaged at random bytes: each is set up or refused, and what is
// set up reads both ways; nothing is read outside the chunk (sanitizer build).
TEST(DamagedHeaderTest, RandomDamageIsSetUpOrRefused) {
  const std::string records = doc_record('M') +
                              link_record({link_entry('A', 0, 1, 1), link_entry(1, 27, 1, 2), link_entry('Z', 0, 1, 3)}) +
                              other_record('X', "other") + text_record(70);
  // The format line must be skipped and the end line must stop the walk in both directions.
  const std::string good = record_document(records, "one\n.Fx\ntwo\n.Q\n");
  std::mt19937 rng(11);
  int taken = 0;
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = good;
    // One to four hits by turns; two may fall on the same byte.
    const int hits = 1 + round % 4;
    for (int h = 0; h < hits; ++h) {
      // The range ends at the last header byte, so the text itself is never overwritten.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, 10 + records.size() - 1)(rng);
      bytes[at] = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    }
    // Every fifth round also cuts the document short, possibly down to nothing.
    if (round % 5 == 0) bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(rng));
    TestReader t;
    t.reader.buffers.init();
    t.reader.library.memdoc_begin();
    t.reader.library.memdoc_append(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   static_cast<std::uint16_t>(bytes.size()));
    DocId id;
    id.bytes[0] = kDocidMemory;
    // Neither of setupdoc's two answers, so a result that was never assigned fails the check
    // below.
    int result = -1;
    const std::string code = fatal_code_of(t, [&] { result = t.reader.document.setupdoc(id, 0); });
    if (!code.empty()) {
      // Only the set-up's own internal errors: a link record over 512
      // bytes, or a parent that no configuration has.
      EXPECT_TRUE(code == "do943" || code == "do954") << code;
      continue;
    }
    ASSERT_TRUE(result == 0 || result == 1);
    if (result == 0) {
      ++refused;
      continue;
    }
    ++taken;
    Document& d = t.reader.document;
    EXPECT_LE(d.header_length(), bytes.size());
    std::vector<TextPos> forward;
    for (TextPos p = d.next_line(0); p != 0; p = d.next_line(p)) forward.push_back(p);
    std::vector<TextPos> backward;
    // Each position goes in at the front, so the walk up from the end comes out in top-down order
    // and compares directly with the forward one.
    for (TextPos p = d.prev_line(0); p != 0; p = d.prev_line(p)) backward.insert(backward.begin(), p);
    EXPECT_EQ(forward, backward);
  }
  // Without these floors the loop could pass with nearly all rounds ending one way. Rounds stopped
  // by an internal error count in neither total.
  EXPECT_GT(taken, 20);
  EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace lumo::testing
