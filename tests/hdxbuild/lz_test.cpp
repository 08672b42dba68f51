#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hdx/lz.h"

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
