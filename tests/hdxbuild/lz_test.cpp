#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "hdx/lz.h"
#include "reference_lz_encoder.h"

namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> random_bytes(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng() % unsigned(alphabet));
  return v;
}

std::vector<uint8_t> text_bytes(std::size_t n, unsigned seed) {
  static const char* words[] = {"the ", "reader ", "library ", "volume ", "index ", "of ", "document ",
                                "\r\n", "links ", "and ", "[Contents] ", "  <A> ", "search ", "a "};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += words[rng() % std::size(words)];
  s.resize(n);
  return bytes(s);
}

// Greedy longest match over every earlier position: the baseline the
// encoder must beat.
std::size_t greedy_size(const std::vector<uint8_t>& d) {
  std::size_t items = 0, out = 0;
  for (std::size_t i = 0; i < d.size();) {
    std::size_t best = 0;
    for (std::size_t c = i > 4095 ? i - 4095 : 0; c < i; ++c) {
      std::size_t l = 0;
      while (l < 18 && i + l < d.size() && d[c + l] == d[i + l]) ++l;
      best = std::max(best, l);
    }
    if (best >= 3) {
      out += 2;
      i += best;
    } else {
      out += 1;
      ++i;
    }
    ++items;
  }
  return out + (items + 7) / 8;
}

void expect_round_trip(const std::vector<uint8_t>& data) {
  const auto packed = hdx::lz_compress(data);
  const auto back = hdx::lz_decompress(packed, data.size());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, data);
}

TEST(LzCoding, RoundTripsAtEveryChunkSizeEdge) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 17u, 18u, 19u, 4095u, 4096u, 4097u, 8191u, 8192u, 8193u}) {
    SCOPED_TRACE(n);
    expect_round_trip(random_bytes(n, unsigned(n)));
    expect_round_trip(random_bytes(n, unsigned(n) + 1, 3));
    expect_round_trip(text_bytes(n, unsigned(n)));
    expect_round_trip(std::vector<uint8_t>(n, 'x'));
  }
}

TEST(LzCoding, EmptyInputGivesEmptyStream) { EXPECT_TRUE(hdx::lz_compress({}).empty()); }

TEST(LzCoding, BeatsGreedyOnText) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    const auto data = text_bytes(8192, seed);
    const auto packed = hdx::lz_compress(data);
    EXPECT_LE(packed.size(), greedy_size(data)) << "seed " << seed;
    EXPECT_LT(packed.size(), data.size() / 2);
  }
}

TEST(LzCoding, LongRunsUseFarMatchesAndOverlaps) {
  std::vector<uint8_t> data(8192, 0);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i / 100) % 7);
  const auto packed = hdx::lz_compress(data);
  EXPECT_LT(packed.size(), 1200u);
  expect_round_trip(data);
}

// The tree's own text: the documentation and these tests' sources, real
// prose and code that changes only as the tree does.
std::vector<uint8_t> tree_text() {
  std::vector<uint8_t> all;
  for (const char* dir : {"docs", "tests/hdxbuild"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LUMO_SOURCE_DIR) / dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all.insert(all.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return all;
}

struct Corpus {
  const char* what;
  std::vector<uint8_t> bytes;
};

std::vector<Corpus> fixed_corpora() {
  std::vector<Corpus> c;
  c.push_back({"the tree's text", tree_text()});
  std::vector<uint8_t> words, runs, small;
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const auto w = text_bytes(8192, seed);
    words.insert(words.end(), w.begin(), w.end());
    const auto s = random_bytes(8192, seed, 2 + seed % 5);
    small.insert(small.end(), s.begin(), s.end());
  }
  for (std::size_t i = 0; i < 16 * 8192; ++i) runs.push_back(uint8_t((i / (1 + i % 97)) % 5 + 'a'));
  c.push_back({"generated words", words});
  c.push_back({"small alphabets", small});
  c.push_back({"runs", runs});
  c.push_back({"random bytes", random_bytes(8 * 8192, 5)});
  return c;
}

TEST(LzCoding, NeverLongerThanTheHashChainEncoderAndRoundTrips) {
  // The match finder finds the longest match at every position, which the
  // chains of 64 did not always: every chunk is at most as long as theirs.
  for (const Corpus& corpus : fixed_corpora()) {
    ASSERT_GT(corpus.bytes.size(), 8192u) << corpus.what;
    std::size_t ours = 0, theirs = 0;
    for (std::size_t at = 0; at < corpus.bytes.size(); at += hdx::kChunkSize) {
      const auto chunk = std::span(corpus.bytes).subspan(at, std::min(hdx::kChunkSize, corpus.bytes.size() - at));
      const auto packed = hdx::lz_compress(chunk);
      const auto reference = hdx::testing::reference_lz_compress(chunk);
      ASSERT_LE(packed.size(), reference.size()) << corpus.what << ", chunk at " << at;
      const auto back = hdx::lz_decompress(packed, chunk.size());
      ASSERT_TRUE(back && std::equal(back->begin(), back->end(), chunk.begin(), chunk.end()))
          << corpus.what << ", chunk at " << at;
      ours += packed.size();
      theirs += reference.size();
    }
    RecordProperty(std::string("packed_") + corpus.what, std::to_string(ours) + " against " + std::to_string(theirs));
  }
}

TEST(LzCoding, RoundTripsRandomChunksOfEveryLength) {
  // Chunks of random lengths and alphabets coded one after the other, so
  // that the match finder's state from each chunk is there for the next.
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = rng() % (hdx::kChunkSize + 1);
    SCOPED_TRACE(n);
    if (round % 3 == 0) {
      expect_round_trip(text_bytes(n, rng()));
    } else {
      expect_round_trip(random_bytes(n, rng(), 1 + int(rng() % 256)));
    }
  }
}

// The fewest bits any stream of the format can code `d` in: the longest
// match at each position found by trying every distance, then every length
// of it tried from the end backwards (a literal 9 bits, a match 17).
uint64_t fewest_bits(const std::vector<uint8_t>& d) {
  const std::size_t n = d.size();
  std::vector<uint64_t> cost(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t longest = 0;
    for (std::size_t c = i > 4095 ? i - 4095 : 0; c < i; ++c) {
      std::size_t l = 0;
      while (l < 18 && i + l < n && d[c + l] == d[i + l]) ++l;
      longest = std::max(longest, l);
    }
    cost[i] = cost[i + 1] + 9;
    for (std::size_t len = 3; len <= longest; ++len) cost[i] = std::min(cost[i], cost[i + len] + 17);
  }
  return cost[0];
}

// The bits of a stream's items, read from its flag bytes.
uint64_t stream_bits(const std::vector<uint8_t>& stream) {
  uint64_t bits = 0;
  for (std::size_t at = 0; at < stream.size();) {
    const uint8_t flags = stream[at++];
    for (int item = 0; item < 8 && at < stream.size(); ++item) {
      const bool literal = (flags >> item) & 1;
      bits += literal ? 9 : 17;
      at += literal ? 1 : 2;
    }
  }
  return bits;
}

TEST(LzCoding, CodesEveryChunkInTheFewestBits) {
  // Texts where the longest match is easy to miss: many candidates sharing
  // a prefix, matches that reach the window's far end, runs, matches that
  // end at the chunk's end.
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> far_repeat = random_bytes(4200, 21, 4);  // longer than the window
  for (std::size_t k = 0; k < 2000; ++k) far_repeat.push_back(far_repeat[far_repeat.size() - 4095 + k % 7]);
  std::vector<uint8_t> runs;
  for (int k = 0; k < 400; ++k) runs.insert(runs.end(), std::size_t(1 + k % 23), uint8_t('a' + k % 3));
  const Case cases[] = {
      {"two letters", random_bytes(5000, 11, 2)},
      {"four letters", random_bytes(6000, 12, 4)},
      {"words", text_bytes(7000, 13)},
      {"matches 4095 back", far_repeat},
      {"runs", runs},
      {"random bytes", random_bytes(3000, 14)},
      {"short", bytes("abcabcabcab")},
  };
  for (const Case& c : cases) {
    const auto packed = hdx::lz_compress(c.data);
    EXPECT_EQ(stream_bits(packed), fewest_bits(c.data)) << c.what;
    const auto back = hdx::lz_decompress(packed, c.data.size());
    EXPECT_TRUE(back && *back == c.data) << c.what;
  }
}

TEST(LzCoding, CodesLongChunksInTheFewestBits) {
  // The encoder takes any length; from 16 KiB on, the cheapest parse keeps
  // its costs and positions in wider keys. Lengths on both sides of that.
  for (std::size_t n : {16383u, 16384u, 16385u, 20000u}) {
    SCOPED_TRACE(n);
    for (const auto& data : {text_bytes(n, unsigned(n)), random_bytes(n, unsigned(n), 4)}) {
      const auto packed = hdx::lz_compress(data);
      EXPECT_EQ(stream_bits(packed), fewest_bits(data));
      const auto back = hdx::lz_decompress(packed, data.size());
      EXPECT_TRUE(back && *back == data);
    }
  }
}

struct DecodeCase {
  const char* what;
  std::vector<uint8_t> stream;
  std::optional<std::string> expect;
};

TEST(LzCoding, DecodesTheStreamFormat) {
  std::vector<DecodeCase> cases = {
      {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, "abcdefgh"},
      {"distance 1 repeats", {0x01, 'A', 0x01, 0x01}, "AAAAA"},
      {"stops mid-group", {0x07, 'x', 'y', 'z'}, "xyz"},
      {"distance 0 is damage", {0x01, 'A', 0x00, 0x00}, std::nullopt},
      {"distance before start", {0x01, 'A', 0x02, 0x00}, std::nullopt},
      {"cut match", {0x01, 'A', 0x01}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = hdx::lz_decompress(c.stream);
    ASSERT_EQ(out.has_value(), c.expect.has_value());
    if (out) {
      EXPECT_EQ(std::string(out->begin(), out->end()), *c.expect);
    }
  }
}

TEST(LzCoding, MatchBytesGiveDistanceAndLength) {
  // 0x34 0x5F: distance 0x534, length 18, after 167 full groups of literals.
  std::vector<uint8_t> stream;
  std::vector<uint8_t> plain;
  for (std::size_t i = 0; i < 167 * 8; ++i) {
    if (i % 8 == 0) stream.push_back(0xFF);
    stream.push_back(uint8_t(i * 7));
    plain.push_back(uint8_t(i * 7));
  }
  stream.push_back(0x00);  // next group: a match
  stream.push_back(0x34);
  stream.push_back(0x5F);
  for (int k = 0; k < 18; ++k) plain.push_back(plain[plain.size() - 0x534]);
  const auto out = hdx::lz_decompress(stream);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, plain);
}

TEST(LzCoding, OutputLimitIsDamage) {
  const auto packed = hdx::lz_compress(std::vector<uint8_t>(100, 'q'));
  EXPECT_FALSE(hdx::lz_decompress(packed, 99).has_value());
  EXPECT_TRUE(hdx::lz_decompress(packed, 100).has_value());
}

TEST(LzCoding, InPlaceSizeCountsTheWorstTail) {
  // All literals: the tail never produces less than it consumes except for
  // the flag bytes, so the need is the stream size plus nothing.
  const std::vector<uint8_t> lits = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(hdx::lz_inplace_size(lits), lits.size());
  // A long run: output races ahead of the input at once.
  const auto run = hdx::lz_compress(std::vector<uint8_t>(8192, 'r'));
  EXPECT_GE(hdx::lz_inplace_size(run), 8192u);
  EXPECT_LE(hdx::lz_inplace_size(run), 8192u + 24);
}

}  // namespace
