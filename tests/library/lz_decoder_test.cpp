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

// The paths this processor has; the portable one always.
std::vector<LzPath> supported_paths() {
  std::vector<LzPath> paths;
  for (const LzPath path : {LzPath::portable, LzPath::vector})
    if (lz_path_supported(path)) paths.push_back(path);
  return paths;
}

const char* path_name(LzPath path) { return path == LzPath::vector ? "vector" : "portable"; }

// Decodes by one path into a buffer of exactly `capacity` bytes, so that a
// write past it is one past the heap block (the sanitizer build sees it).
std::optional<std::string> decode_by(LzPath path, std::string_view in, std::size_t capacity) {
  std::vector<std::uint8_t> out(capacity);
  const auto n = lz_decode(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), out, path);
  if (!n) return std::nullopt;
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(*n));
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
  for (const LzPath path : supported_paths()) EXPECT_EQ(decode_by(path, c.in, 8192), c.out) << path_name(path);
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
      theirs.assign(capacity, 0);
      const auto want = testing::reference_lz_decode(in, theirs);
      for (const LzPath path : supported_paths()) {
        ours.assign(capacity, 0);
        const auto got = lz_decode(in, ours, path);
        ASSERT_EQ(got, want) << GetParam().what << ", round " << round << ", capacity " << capacity << ", "
                             << path_name(path);
        if (got) {
          ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(*got), theirs.begin()))
              << GetParam().what << ", round " << round << ", capacity " << capacity << ", " << path_name(path);
        }
      }
      ASSERT_EQ(lz_decode(in, ours = std::vector<std::uint8_t>(capacity)), want) << "the default path";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lz, DecoderAgreesWithReference, ::testing::ValuesIn(kStreamSources),
                         [](const auto& param) { return testing::test_name(param.param.what); });

// Streams whose telling item stands where the fast loops decode it: long
// runs of items before and after it, so that neither end of the data or of
// the output is near. Each is decoded on every path, whole and with every
// output size around what it decodes to, against the items applied a byte
// at a time and against the reference decoder.
struct EdgeCase {
  const char* what;
  std::vector<Item> items;
  bool damaged;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.what; }

std::vector<Item> literals(std::size_t n) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < n; ++i) items.push_back({static_cast<int>('a' + i * 7 % 26)});
  return items;
}

std::vector<Item> operator+(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Seventy literals, then `n` items: matches that copy without repeating,
// reaching back at most 69 bytes, mixed with literals.
std::vector<Item> plain_items(std::size_t n) {
  std::vector<Item> items = literals(70);
  for (std::size_t i = 0; i < n; ++i)
    items.push_back(i % 3 == 0 ? Item{static_cast<int>('A' + i % 26)} : Item{-1, 20 + static_cast<unsigned>(i % 50), 3 + static_cast<unsigned>(i % 16)});
  return items;
}

std::optional<std::string> applied(const std::vector<Item>& items) {
  std::string out;
  for (const Item& item : items) {
    if (item.literal >= 0) {
      out += static_cast<char>(item.literal);
      continue;
    }
    if (item.distance == 0 || item.distance > out.size()) return std::nullopt;
    for (unsigned i = 0; i < item.length; ++i) out += out[out.size() - item.distance];
  }
  return out;
}

const EdgeCase kEdgeCases[] = {
    {"a match one byte before the start", literals(100) + std::vector<Item>{{-1, 101, 5}} + literals(100), true},
    {"a match back to the start", literals(100) + std::vector<Item>{{-1, 100, 5}} + literals(100), false},
    {"distance 0 among plain items", plain_items(80) + std::vector<Item>{{-1, 0, 9}} + plain_items(80), true},
    {"distance 4095 one byte too far", literals(4094) + std::vector<Item>{{-1, 4095, 18}} + plain_items(60), true},
    {"distance 4095 back to the start", literals(4095) + std::vector<Item>{{-1, 4095, 18}} + plain_items(60),
     false},
    {"distance 4095 far from the start", literals(5000) + std::vector<Item>{{-1, 4095, 18}} + plain_items(60), false},
    {"too far in a group's last item", literals(95) + std::vector<Item>{{-1, 120, 3}} + plain_items(60),
     true},
    {"matches that repeat their own bytes", plain_items(80) + std::vector<Item>{{-1, 1, 18}, {'x'}, {-1, 2, 17}, {-1, 7, 18},
                                                                              {-1, 17, 18}, {-1, 18, 18}, {-1, 16, 18}} +
                                                plain_items(80),
     false},
    {"distances from 1 to 40, every length", [] {
       std::vector<Item> items = literals(64);
       for (unsigned d = 1; d <= 40; ++d)
         for (unsigned l = 3; l <= 18; ++l) items.push_back({-1, d, l});
       return items + literals(64);
     }(),
     false},
    {"back to the start at 4095 behind",
     literals(4088) + std::vector<Item>{{-1, 4088, 3}, {-1, 4091, 3}, {-1, 4094, 3}, {-1, 4095, 3}} + plain_items(60),
     false},
    {"one byte too far at 4095 behind",
     literals(4090) + std::vector<Item>{{-1, 4090, 3}, {-1, 4094, 3}} + plain_items(60), true},
    // The stream's last groups, shorter than what the fast loops read ahead.
    {"a short stream reaching before the start", literals(20) + std::vector<Item>{{-1, 21, 5}} + literals(3), true},
    {"a short stream back to the start", literals(20) + std::vector<Item>{{-1, 20, 5}, {-1, 2, 9}} + literals(3),
     false},
    {"distance 0 in the last whole group", plain_items(120) + std::vector<Item>{{-1, 0, 9}} + literals(7), true},
    {"a repeating match in the last whole group", plain_items(120) + std::vector<Item>{{-1, 1, 18}} + literals(7),
     false},
    {"repeating matches, one group",
     plain_items(80) + std::vector<Item>{{-1, 1, 18}, {-1, 3, 17}, {-1, 5, 18}, {-1, 8, 18}, {-1, 9, 16}, {-1, 12, 18},
                                         {-1, 15, 16}, {-1, 17, 18}} +
         plain_items(80),
     false},
    {"groups of eight literals", literals(400), false},
    {"groups of eight longest matches", literals(40) + std::vector<Item>(300, Item{-1, 36, 18}), false},
};

class LzEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(LzEdge, DecodesLikeItsItems) {
  const EdgeCase& c = GetParam();
  const std::optional<std::string> expected = applied(c.items);
  ASSERT_EQ(expected.has_value(), !c.damaged) << "the case itself";
  const std::string stream = stream_of(c.items);
  const std::size_t size = expected ? expected->size() : 0;
  for (const LzPath path : supported_paths()) {
    EXPECT_EQ(decode_by(path, stream, std::max<std::size_t>(size, 8192)), expected) << path_name(path);
    if (!expected) continue;
    // The output ending anywhere in the last groups: inside a match too.
    for (std::size_t capacity = size > 600 ? size - 600 : 0; capacity <= size + 40; ++capacity) {
      const auto got = decode_by(path, stream, capacity);
      if (capacity < size) {
        EXPECT_EQ(got, std::nullopt) << path_name(path) << ", capacity " << capacity;
      } else {
        EXPECT_EQ(got, expected) << path_name(path) << ", capacity " << capacity;
      }
    }
  }
}

TEST_P(LzEdge, CutAgreesWithReference) {
  // The stream cut after every byte in its last hundred and in its first
  // hundred: an item cut in two, a flag byte with nothing after it.
  const std::string stream = stream_of(GetParam().items);
  std::vector<std::uint8_t> theirs(8192);
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    if (cut > 100 && cut + 100 < stream.size()) continue;
    const std::string_view in(stream.data(), cut);
    const auto want = testing::reference_lz_decode(
        std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()), theirs);
    const std::optional<std::string> expected =
        want ? std::optional(std::string(theirs.begin(), theirs.begin() + static_cast<std::ptrdiff_t>(*want)))
             : std::nullopt;
    for (const LzPath path : supported_paths())
      EXPECT_EQ(decode_by(path, in, 8192), expected) << path_name(path) << ", cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Lz, LzEdge, ::testing::ValuesIn(kEdgeCases),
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
