/*
 * Checks the table, the per-path and the combining CRC-16 code against one another, starting from
 * the slowest definition. A bitwise loop proves the lookup table, and crc16_update, pinned by
 * known check values, then serves as the reference for crc16_compute on the folding paths and for
 * crc16_after_zeros and crc16_combine. Tests that rely on the table call build_crc16_table first,
 * in their body or through the fixture's SetUp. Random data comes from fixed seeds, so a failure
 * repeats with the same bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "verifier/crc16_combine.h"
#include "verifier/crc16_fast.h"
#include "verifier/crc16_table.h"

namespace checkhdx {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The register shifted bit by bit through the reflected polynomial, the
// definition that every table and fold must agree with.
std::uint16_t bitwise_crc(std::uint16_t crc, std::uint8_t byte) {
  crc ^= byte;
  // A 1 leaving at the low end XORs in 0xA001. For byte 0x80 from CRC 0, seven shifts only bring
  // the bit down to 1 and the eighth yields 0xA001, the value expected of entry 128.
  for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  return crc;
}

TEST(Crc16Table, EntriesAreTheBitwiseCrcOfEachByte) {
  build_crc16_table();
  EXPECT_EQ(crc16_table[0], 0x0000);
  EXPECT_EQ(crc16_table[1], 0xC0C1);
  EXPECT_EQ(crc16_table[2], 0xC181);
  EXPECT_EQ(crc16_table[128], 0xA001);
  for (unsigned i = 0; i < 256; ++i)
    EXPECT_EQ(crc16_table[i], bitwise_crc(0, static_cast<std::uint8_t>(i))) << "entry " << i;
}

TEST(Crc16Table, RunsOfAnySizeGiveTheSameCrc) {
  build_crc16_table();
  const auto digits = bytes_of("123456789");
  std::uint16_t crc = 0;
  for (std::uint8_t b : digits) crc = crc16_update(crc, &b, 1);
  EXPECT_EQ(crc, 0xBB3D);
  // The CRC of the first four bytes is the start value for the other five, so cutting a run must
  // not alter 0xBB3D.
  EXPECT_EQ(crc16_update(crc16_update(0, digits.data(), 4), digits.data() + 4, 5), 0xBB3D);
  EXPECT_EQ(crc16_update(0x1234, digits.data(), 0), 0x1234);
}

class Crc16Path : public testing::TestWithParam<CrcPath> {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is not run, so an unsupported path never
    // reaches crc16_compute.
    if (!path_supported(GetParam())) GTEST_SKIP() << "processor lacks " << path_name(GetParam());
    build_crc16_table();
  }
};

TEST_P(Crc16Path, CheckValues) {
  EXPECT_EQ(crc16_compute(GetParam(), 0, bytes_of("123456789")), 0xBB3D);
  EXPECT_EQ(crc16_compute(GetParam(), 0, bytes_of("abc")), 0x9738);
  EXPECT_EQ(crc16_compute(GetParam(), 0x4321, {}), 0x4321);
}

// Every length from 0 to past several folding blocks, at every alignment of
// a 64-byte line, each from its own random starting CRC. The byte-wise
// reference of all prefixes of one start comes from a single pass.
class Crc16FastPath : public Crc16Path {};

TEST_P(Crc16FastPath, EqualsByteWiseAtEveryLengthAndAlignment) {
  constexpr std::size_t kMaxLength = 4200;
  constexpr std::size_t kAlignments = 64;
  std::mt19937_64 random(20261222);
  std::vector<std::uint8_t> data(kMaxLength + kAlignments);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());

  // The vector itself need not start on a 64-byte line, but 64 consecutive offsets still meet each
  // position within one.
  for (std::size_t align = 0; align < kAlignments; ++align) {
    const auto start_crc = static_cast<std::uint16_t>(random());
    const std::uint8_t* start = data.data() + align;
    std::uint16_t reference = start_crc;
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
      const std::uint16_t crc = crc16_compute(GetParam(), start_crc, {start, length});
      ASSERT_EQ(crc, reference) << "length " << length << ", alignment " << align << ", start " << start_crc;
      // The byte at `length` enters only after the comparison, so the reference covers exactly the
      // bytes crc16_compute was given.
      if (length < kMaxLength) reference = crc16_update(reference, start + length, 1);
    }
  }
}

// One flipped bit cannot cancel out: a CRC is linear and each shift step is reversible, so the
// difference never becomes zero and no random data can make this fail by chance.
TEST_P(Crc16Path, AnyChangedByteChangesTheCrc) {
  std::vector<std::uint8_t> data(3000);
  std::mt19937 random(7);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::uint16_t intact = crc16_compute(GetParam(), 0, data);
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{2047}, data.size() - 1}) {
    data[at] ^= 0x10;
    EXPECT_NE(crc16_compute(GetParam(), 0, data), intact) << "byte " << at;
    data[at] ^= 0x10;
  }
}

INSTANTIATE_TEST_SUITE_P(AllPaths, Crc16Path, testing::ValuesIn(kAllPaths),
                         [](const auto& param) { return std::string(path_name(param.param)); });

// Tests written for the base fixture are not inherited, so this suite runs only the length and
// alignment test.
INSTANTIATE_TEST_SUITE_P(FastPaths, Crc16FastPath,
                         testing::Values(CrcPath::slice16, CrcPath::clmul128, CrcPath::clmul256),
                         [](const auto& param) { return std::string(path_name(param.param)); });

TEST(Crc16Combine, AfterZerosEqualsFeedingZeros) {
  build_crc16_table();
  const std::vector<std::uint8_t> zeros(70000);
  for (std::uint16_t start : {0x0000, 0x0001, 0x8000, 0xBB3D, 0xFFFF})
    for (std::uint64_t count : {0, 1, 2, 3, 7, 8, 15, 16, 17, 255, 256, 1000, 4096, 65535, 65536, 69999})
      EXPECT_EQ(crc16_after_zeros(start, count), crc16_update(start, zeros.data(), count))
          << "start " << start << ", " << count << " zeros";
}

// Counts too large to feed: zeros in two steps equal zeros in one.
TEST(Crc16Combine, AfterZerosAddsUpForLargeCounts) {
  for (std::uint64_t a : {std::uint64_t{1} << 32, (std::uint64_t{1} << 61) + 12345, std::uint64_t{999999999999}})
    for (std::uint64_t b : {std::uint64_t{1}, std::uint64_t{4097}, (std::uint64_t{1} << 40) - 1})
      EXPECT_EQ(crc16_after_zeros(crc16_after_zeros(0x1D0F, a), b), crc16_after_zeros(0x1D0F, a + b))
          << a << " + " << b;
}

TEST(Crc16Combine, JoinedRunsEqualTheWhole) {
  build_crc16_table();
  std::vector<std::uint8_t> data(5000);
  std::mt19937 random(11);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  for (std::size_t split :
       {std::size_t{0}, std::size_t{1}, std::size_t{16}, std::size_t{2500}, std::size_t{4999}, std::size_t{5000}}) {
    const auto start = static_cast<std::uint16_t>(random());
    const std::uint16_t first = crc16_update(start, data.data(), split);
    // The second run starts from 0 because crc16_combine brings in the first run's CRC; starting
    // it from `start` would count that value twice. Splits 0 and 5000 leave one side empty.
    const std::uint16_t second = crc16_update(0, data.data() + split, data.size() - split);
    EXPECT_EQ(crc16_combine(first, second, data.size() - split), crc16_update(start, data.data(), data.size()))
        << "split at " << split;
  }
}

TEST(Crc16Dispatch, BestPathIsSupportedAndNamesRoundTrip) {
  EXPECT_TRUE(path_supported(best_path()));
  for (CrcPath path : kAllPaths) EXPECT_EQ(path_from_name(path_name(path)), path);
  EXPECT_FALSE(path_from_name("fastest").has_value());
}

}  // namespace
}  // namespace checkhdx
