#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

using Chunk = std::tuple<std::int32_t, int, int>;  // start, length, at_end

class BufferPoolTest : public TextTest {
 protected:
  // Every chunk of the current document, from the first one forward; each
  // must end in the closing line feed.
  std::vector<Chunk> chain() {
    std::vector<Chunk> out;
    pool().first_buf();
    for (;;) {
      const TextBuffer& b = *pool().cur_buf();
      EXPECT_EQ(b.text()[b.length], kLineFeed);
      EXPECT_EQ(b.area[0], kLineFeed);
      EXPECT_EQ(pool().cur_ptr(), b.text());
      out.emplace_back(b.start, b.length, b.at_end);
      if (b.at_end) return out;
      pool().next_buf();
    }
  }
};

std::string lines_of(std::size_t line_length, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += std::string(line_length - 1, static_cast<char>('a' + i % 26)) + "\n";
  return s;
}

TEST_F(BufferPoolTest, ChunksEndAfterALineFeedOrAtTheEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Chunk> chunks;
  };
  std::string lf_at_4000 = std::string(3999, 'x') + "\n" + std::string(999, 'y') + "\n";
  const std::vector<Case> cases = {
      {"exactly 4096 bytes", lines_of(64, 64), {{0, 4096, 1}}},
      {"5000 bytes, last line feed of the first 4096 at 4000", lf_at_4000, {{0, 4000, 0}, {4000, 1000, 1}}},
      {"4097 bytes", lines_of(64, 64) + "z", {{0, 4096, 0}, {4096, 1, 1}}},
      {"last line without line feed", "abc\ndef", {{0, 7, 1}}},
      {"a line longer than a chunk is cut after 4096 bytes",
       std::string(5000, 'x') + "\nend\n",
       {{0, 4096, 0}, {4096, 909, 1}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A file name of its own: chunks of a document stay in the pool.
    set_up(plain("c" + std::to_string(n++) + ".txt", c.bytes));
    EXPECT_EQ(chain(), c.chunks);
  }
}

TEST_F(BufferPoolTest, ChunkAtTheEndOfTheDocumentIsEmpty) {
  ASSERT_EQ(t.reader.library.select_document(plain("e.txt", "abc\n")), 1);
  t.reader.library.doc_seek(4);
  TextBuffer* b = pool().get_buf();
  EXPECT_EQ(pool().read_buf(*b), 0);
  EXPECT_EQ(b->at_end, 1);
  EXPECT_EQ(b->text()[0], kLineFeed);
}

TEST_F(BufferPoolTest, LastLineWithoutLineFeedReadsAsALine) {
  set_up(plain("c.txt", "abc\ndef"));
  EXPECT_EQ(texts(lines_forward()), (std::vector<std::string>{"abc", "def"}));
  EXPECT_EQ(texts(lines_backward()), (std::vector<std::string>{"abc", "def"}));
}

TEST_F(BufferPoolTest, SteppingPastEitherEndIsAnInternalError) {
  set_up(plain("c.txt", lines_of(100, 50)));
  EXPECT_EQ(fatal_code_of(t, [&] { pool().prev_buf(); }), "do207");
  TestReader t2;
  t2.reader.buffers.init();
  ASSERT_EQ(t2.reader.document.setupdoc(plain("d.txt", "one line\n"), 0), 1);
  EXPECT_EQ(fatal_code_of(t2, [&] { t2.reader.buffers.next_buf(); }), "do183");
}

TEST_F(BufferPoolTest, ReuseTakesTheLeastRecentlyUsedAndSparesThePinned) {
  set_up(plain("c.txt", lines_of(100, 400)));  // 10 chunks
  doc().pos_ptr(4000 * 3 + POS_BIAS);           // chunks 0..3 read, 3 newest
  std::vector<std::int32_t> starts;
  pool().for_each_oldest_first([&](const TextBuffer& b) { starts.push_back(b.start); });
  EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 4000, 8000, 12000}));

  pool().pin_buf();  // chunk 3 out of reach
  for (int k = 4; k < 10; ++k) doc().pos_ptr(4000 * k + POS_BIAS);
  starts.clear();
  pool().for_each_oldest_first([&](const TextBuffer& b) { starts.push_back(b.start); });
  EXPECT_EQ(starts, (std::vector<std::int32_t>{28000, 32000, 36000}));
  pool().unpin_buf();
  starts.clear();
  pool().for_each_oldest_first([&](const TextBuffer& b) { starts.push_back(b.start); });
  EXPECT_EQ(starts, (std::vector<std::int32_t>{28000, 32000, 36000, 12000}));
}

// The chunk before the current one has left the pool: it is read into the
// least recently used buffer, from its known start or by reading on from
// the top, and no other buffer changes.
TEST_F(BufferPoolTest, SteppingBackToAChunkThatLeftThePool) {
  const DocId id = plain("c.txt", lines_of(100, 280));  // 7 chunks of 4000
  for (bool forget : {false, true}) {
    SCOPED_TRACE(forget ? "starts forgotten" : "starts known");
    TestReader fresh;
    BufferPool& p = fresh.reader.buffers;
    p.init();
    ASSERT_EQ(fresh.reader.document.setupdoc(id, 0), 1);
    fresh.reader.document.pos_ptr(6 * 4000 + POS_BIAS);  // chunks 3..6 in the pool
    fresh.reader.document.pos_ptr(3 * 4000 + POS_BIAS);  // chunk 3 newest, 4 oldest
    if (forget) p.forget_chunk_starts(id);
    p.prev_buf();
    EXPECT_EQ(p.cur_buf()->start, 8000);
    EXPECT_EQ(p.cur_buf()->length, 4000);
    EXPECT_EQ(p.cur_ptr(), p.cur_buf()->text() + 3999);
    std::vector<std::int32_t> starts;
    p.for_each_oldest_first([&](const TextBuffer& b) { starts.push_back(b.start); });
    EXPECT_EQ(starts, (std::vector<std::int32_t>{20000, 24000, 12000, 8000}));
  }
}

// Random line lengths: every line is reached forwards and backwards alike,
// whether the chunk starts were met before or must be found again.
TEST_F(BufferPoolTest, BackwardStepsGiveTheForwardChain) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 60000) {
    std::size_t n = std::uniform_int_distribution<std::size_t>(0, 300)(rng);
    if (n == 299) n = 4500;  // now and then a line too long for a chunk
    text += std::string(n, static_cast<char>('a' + text.size() % 26)) + "\n";
  }
  const DocId id = plain("r.txt", text);
  set_up(id);
  const std::vector<TextPos> forward = lines_forward();
  EXPECT_EQ(lines_backward(), forward);
  pool().forget_chunk_starts(id);
  EXPECT_EQ(lines_backward(), forward);
  std::vector<Chunk> chunks;
  pool().forget_chunk_starts(id);
  doc().prev_line(0);
  for (;;) {
    const TextBuffer& b = *pool().cur_buf();
    chunks.emplace_back(b.start, b.length, b.at_end);
    if (b.start == 0) break;
    pool().prev_buf();
    EXPECT_EQ(pool().cur_buf()->end(), std::get<0>(chunks.back()));
    EXPECT_EQ(*pool().cur_ptr(), kLineFeed);
  }
  EXPECT_GT(chunks.size(), 14u);
}

// A document that changes under the reader: the step back that cannot meet
// the current chunk again stops instead of reading on.
TEST_F(BufferPoolTest, ChainThatNoLongerMeetsStopsWithADiskError) {
  const DocId id = plain("c.txt", lines_of(100, 240));  // 6 chunks of 4000
  set_up(id);
  doc().pos_ptr(20000 + POS_BIAS);
  dir.write("c.txt", std::string(24000, 'x'));  // chunks would now start at 4096, 8192, ...
  pool().forget_chunk_starts(id);
  EXPECT_EQ(fatal_code_of(t, [&] {
              for (int i = 0; i < 5; ++i) pool().prev_buf();
            }),
            "bu96");
}

}  // namespace
}  // namespace lumo::testing
