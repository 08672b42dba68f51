/*
 * Pins the trailer to exact bytes: known checksum values, then the layout in memory, then the same
 * trailer added to a file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "hdx/library.h"
#include "hdx/trailer.h"

namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Trailer, CrcCheckValues) {
  EXPECT_EQ(hdx::crc16(bytes("123456789")), 0xBB3D);
  EXPECT_EQ(hdx::crc16(bytes("abc")), 0x9738);
  // The checksum can be taken in pieces: the result for "123" is the start value for "456789",
  // which gives the value of the whole string.
  EXPECT_EQ(hdx::crc16(bytes("456789"), hdx::crc16(bytes("123"))), 0xBB3D);
}

TEST(Trailer, LayoutAndValidation) {
  auto data = bytes("abc");
  hdx::append_trailer(data);
  ASSERT_EQ(data.size(), 17u);
  // The length 10 counts the six letters and four checksum bytes after it. 0x9738 is stored low
  // byte first, then its complement: 0x38 ^ 0xFF = 0xC7, 0x97 ^ 0xFF = 0x68.
  const std::vector<uint8_t> expect = {'a', 'b', 'c', 0, 0, 0, 10, 'c', '1', 'c', 'r', 'c', ':', 0x38, 0x97, 0xC7, 0x68};
  EXPECT_EQ(data, expect);
  EXPECT_TRUE(hdx::has_valid_trailer(data));
  data[1] ^= 1;
  EXPECT_FALSE(hdx::has_valid_trailer(data));
  std::vector<uint8_t> empty;
  hdx::append_trailer(empty);
  EXPECT_EQ(empty[10], 0);
  EXPECT_EQ(empty[12], 0xFF);
  EXPECT_TRUE(hdx::has_valid_trailer(empty));
}

TEST(Trailer, StampAppendsToAFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("hdx-stamp-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prog";
  // The temporary stream closes at the end of this statement, so the payload is on disk before
  // stamping.
  std::ofstream(file, std::ios::binary) << "payload";
  hdx::stamp_file(file);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(back.size(), 7u + 14u);
  EXPECT_TRUE(hdx::has_valid_trailer(back));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";
  EXPECT_THROW(hdx::stamp_file(dir / "missing"), hdx::BuildError);
  std::filesystem::remove_all(dir);
}

}  // namespace
