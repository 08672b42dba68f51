// The LZ decoder on its own: the format's byte vectors, damaged streams, and
// round trips through the fixture's encoder.

#include "reader/library/lz_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/library/reference_lz_decoder.h"
#include "tests/library/volume_fixture.h"

namespace lumo {
namespace {

using namespace std::string_literals;

std::optional<std::string> decode(const std::string& in, std::size_t capacity = 8192) {
  std::string out(capacity, '\0');
  const auto n = lz_decode(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()),
                           std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
  if (!n) return std::nullopt;
  out.resize(*n);
  return out;
}

struct DecodeCase {
  const char* what;
  std::string in;
  std::optional<std::string> out;  // nothing: damaged
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, Decodes) {
  const auto& c = GetParam();
  EXPECT_EQ(decode(c.in), c.out) << c.what;
}

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// 256 literals, then a match of distance 256 and length 3 (0x00 0x10).
std::string distance_256() {
  std::string in, lit;
  for (int g = 0; g < 32; ++g) {
    in += '\xff';
    for (int i = 0; i < 8; ++i) {
      lit += static_cast<char>(g * 8 + i);
      in += static_cast<char>(g * 8 + i);
    }
  }
  return in + "\x00\x00\x10"s;
}

// 0x534 + 1 literals, then the pair 0x34 0x5F: distance 0x534, length 18.
std::string distance_0x534(std::string* expected) {
  std::string in, lit;
  for (int i = 0; i < 0x535; ++i) {
    if (i % 8 == 0) in += '\xff';
    const char c = static_cast<char>('A' + i % 26 + (i / 26) % 5);
    in += c;
    lit += c;
  }
  // 0x535 = 1333 literals fill 166 groups and 5 items of the next one.
  const std::size_t flag_at = in.size() - 6;
  in[flag_at] = '\x1f';  // five literals, then a match
  in += "\x34\x5f"s;
  *expected = lit + lit.substr(lit.size() - 0x534, 18);
  return in;
}

INSTANTIATE_TEST_SUITE_P(Vectors, DecodeTable,
                         ::testing::Values(DecodeCase{"eight literals",
                                                      "\xff"
                                                      "ABCDEFGH"s,
                                                      "ABCDEFGH"s},
                                           DecodeCase{"distance 1 repeats the last byte",
                                                      "\x01"
                                                      "A\x01\x01"s,
                                                      "AAAAA"s},
                                           DecodeCase{"stream ends mid-group",
                                                      "\x07"
                                                      "abc"s,
                                                      "abc"s},
                                           DecodeCase{"flag byte alone", "\x00"s, ""s},
                                           DecodeCase{"empty stream", ""s, ""s},
                                           DecodeCase{"distance 2 length 5 overlaps",
                                                      "\x03"
                                                      "ab\x02\x02"s,
                                                      "abababa"s},
                                           DecodeCase{"distance 0",
                                                      "\x01"
                                                      "a\x00\x00"s,
                                                      std::nullopt},
                                           DecodeCase{"reaches before the start",
                                                      "\x01"
                                                      "a\x02\x00"s,
                                                      std::nullopt},
                                           DecodeCase{"match first", "\x00\x01\x00"s, std::nullopt},
                                           DecodeCase{"match cut after its first byte",
                                                      "\x01"
                                                      "a\x01"s,
                                                      std::nullopt},
                                           DecodeCase{"distance 256, length 3", distance_256(),
                                                      [] {
                                                        std::string s;
                                                        for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
                                                        return s + s.substr(0, 3);
                                                      }()}),
                         [](const auto& param) { return testing::test_name(param.param.what); });

TEST(LzDecoder, ThreeItemsThenEnd) {
  // Literal, literal, a match (bit 2 clear), then the data ends; the five
  // flag bits left over do not matter.
  EXPECT_EQ(decode("\xfb"
                   "ab\x02\x00"s),
            "ababa"s);
  EXPECT_EQ(decode("\x03"
                   "ab\x02\x00"s),
            "ababa"s);
}

TEST(LzDecoder, LongestMatchAtLargeDistance) {
  std::string expected;
  const std::string in = distance_0x534(&expected);
  EXPECT_EQ(decode(in), expected);
}

// A stream from items: a literal byte, or a match (distance, length).
struct Item {
  int literal = -1;
  unsigned distance = 0, length = 0;
};
std::string stream_of(const std::vector<Item>& items) {
  std::string out;
  std::size_t flag_at = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i % 8 == 0) {
      flag_at = out.size();
      out += '\0';
    }
    if (items[i].literal >= 0) {
      out[flag_at] = static_cast<char>(out[flag_at] | (1 << (i % 8)));
      out += static_cast<char>(items[i].literal);
    } else {
      out += static_cast<char>(items[i].distance & 0xFF);
      out += static_cast<char>(((items[i].distance >> 4) & 0xF0) | (items[i].length - 3));
    }
  }
  return out;
}

TEST(LzDecoder, OutputBeyondCapacityIsDamaged) {
  // 'a', then 455 matches of 18 at distance 1: 8191 bytes.
  std::vector<Item> items{{'a'}};
  for (int m = 0; m < 455; ++m) items.push_back({-1, 1, 18});
  const auto full = [&](std::vector<Item> more) {
    std::vector<Item> all = items;
    all.insert(all.end(), more.begin(), more.end());
    return decode(stream_of(all));
  };
  const auto exact = full({{'b'}});
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(*exact, std::string(8191, 'a') + "b");
  EXPECT_FALSE(full({{'b'}, {'c'}}).has_value());  // a literal past the end
  EXPECT_FALSE(full({{-1, 1, 3}}).has_value());    // a match past the end
  EXPECT_EQ(decode("\xff"
                   "abcdefgh"s,
                   7),
            std::nullopt);
  EXPECT_EQ(decode("\xff"
                   "abcdefgh"s,
                   8),
            "abcdefgh"s);
}

// Random items, every distance and length mixed (short distances often),
// with what they decode to applied one byte at a time.
struct ItemStream {
  std::vector<Item> items;
  std::string expected;
  std::vector<std::size_t> ends;  // output length after each item
};
ItemStream random_items(std::mt19937& random, std::size_t limit = 8192) {
  ItemStream s;
  while (s.expected.size() < limit) {
    const bool literal = s.expected.empty() || random() % 3 == 0;
    if (literal) {
      const int c = static_cast<int>(random() % 256);
      s.items.push_back({c});
      s.expected += static_cast<char>(c);
      s.ends.push_back(s.expected.size());
      continue;
    }
    const unsigned reach = static_cast<unsigned>(std::min<std::size_t>(s.expected.size(), 4095));
    const unsigned distance = random() % 2 ? 1 + random() % std::min(reach, 20u) : 1 + random() % reach;
    const unsigned length = 3 + random() % 16;
    if (s.expected.size() + length > limit) break;
    s.items.push_back({-1, distance, length});
    for (unsigned i = 0; i < length; ++i) s.expected += s.expected[s.expected.size() - distance];
    s.ends.push_back(s.expected.size());
  }
  return s;
}

TEST(LzDecoder, RandomItemStreamsDecodeLikeTheirItems) {
  // Random item streams against the items applied one byte at a time; cut
  // at random places as well.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const ItemStream s = random_items(random);
    const auto out = decode(stream_of(s.items));
    ASSERT_TRUE(out.has_value());
    ASSERT_TRUE(*out == s.expected) << "round " << round;

    const std::size_t keep = random() % s.items.size();
    const auto cut =
        decode(stream_of(std::vector<Item>(s.items.begin(), s.items.begin() + static_cast<std::ptrdiff_t>(keep))));
    ASSERT_TRUE(cut.has_value());
    ASSERT_TRUE(*cut == s.expected.substr(0, keep == 0 ? 0 : s.ends[keep - 1])) << "round " << round;
  }
}

// The decoder against the reference decoder (tests/library/
// reference_lz_decoder.cpp, the one it replaced) on valid, damaged and
// random streams and on output buffers of every size: the same length or
// the same refusal, and the same bytes.
struct StreamSource {
  const char* what;
  std::string (*make)(std::mt19937&);
};

void PrintTo(const StreamSource& s, std::ostream* os) { *os << s.what; }

std::string valid_stream(std::mt19937& random) {
  return stream_of(random_items(random, 1 + random() % 8192).items);
}

std::string random_bytes(std::mt19937& random, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

const StreamSource kStreamSources[] = {
    {"valid items", valid_stream},
    {"encoded pattern text",
     [](std::mt19937& random) { return testing::lz_encode(testing::pattern_bytes(random() % 8193, random())); }},
    {"bytes changed",
     [](std::mt19937& random) {
       std::string s = valid_stream(random);
       for (unsigned k = 1 + random() % 4; k-- > 0 && !s.empty();) s[random() % s.size()] = static_cast<char>(random());
       return s;
     }},
    {"cut anywhere",
     [](std::mt19937& random) {
       const std::string s = valid_stream(random);
       return s.substr(0, random() % (s.size() + 1));
     }},
    {"a byte left out",
     [](std::mt19937& random) {
       std::string s = valid_stream(random);
       if (!s.empty()) s.erase(random() % s.size(), 1);
       return s;
     }},
    {"random bytes", [](std::mt19937& random) { return random_bytes(random, random() % 10000); }},
    {"random bytes, mostly literals",
     [](std::mt19937& random) {
       // Flag bytes with few zero bits and matches reaching back a little:
       // random streams that get far before they fail, if they fail.
       std::string s;
       const std::size_t n = random() % 10000;
       while (s.size() < n) {
         s += static_cast<char>(0xFF & ~(1u << (random() % 16)));
         s += random_bytes(random, 8);
         s[s.size() - 1 - random() % 8] = static_cast<char>(random() % 3 << 4);
       }
       return s;
     }},
};

class DecoderAgreesWithReference : public ::testing::TestWithParam<StreamSource> {};

TEST_P(DecoderAgreesWithReference, OnEveryStream) {
  std::mt19937 random(1234);
  std::vector<std::uint8_t> ours, theirs;
  for (int round = 0; round < 2000; ++round) {
    const std::string stream = GetParam().make(random);
    const std::span in(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size());
    // The reader's chunk size, a random size, and a size around what the
    // stream decodes to (one byte short must be a refusal).
    const auto full = testing::reference_lz_decode(in, std::span(theirs = std::vector<std::uint8_t>(8192)));
    std::vector<std::size_t> capacities{8192, random() % 8300};
    if (full) capacities.insert(capacities.end(), {*full, *full + 1, *full == 0 ? 0 : *full - 1});
    for (const std::size_t capacity : capacities) {
      ours.assign(capacity, 0);
      theirs.assign(capacity, 0);
      const auto got = lz_decode(in, ours);
      const auto want = testing::reference_lz_decode(in, theirs);
      ASSERT_EQ(got, want) << GetParam().what << ", round " << round << ", capacity " << capacity;
      if (got) {
        ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(*got), theirs.begin()))
            << GetParam().what << ", round " << round << ", capacity " << capacity;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lz, DecoderAgreesWithReference, ::testing::ValuesIn(kStreamSources),
                         [](const auto& param) { return testing::test_name(param.param.what); });

TEST(LzDecoder, RoundTripsThroughTheEncoder) {
  for (const std::string& data :
       {std::string(), std::string("x"), testing::pattern_bytes(8192), testing::pattern_bytes(5000, 7),
        std::string(8192, 'z'), repeat("abcdefghijklmnopqrstuvwxyz0123456789", 227).substr(0, 8192)}) {
    EXPECT_TRUE(decode(testing::lz_encode(data)) == data) << data.size();
  }
}

}  // namespace
}  // namespace lumo
