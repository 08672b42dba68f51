// file_crc on real files: every way of cutting a run into parts, helper
// threads that find all, some or none of it in memory, and files that fail.
#include "verifier/file_crc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "verifier/crc16_table.h"

namespace checkhdx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 256 * 1024;  // file_crc's read size

// Stand-ins for read_if_cached, each deciding by offset alone.
std::ptrdiff_t nothing_cached(int, std::uint8_t*, std::size_t, std::uint64_t) { return -1; }

// Only the first 300000 bytes of the file are in memory, so helpers stop
// part-way through a block or not at all, depending on their part.
std::ptrdiff_t cached_below_300000(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset) {
  if (offset >= 300000) return -1;
  return read_if_cached(fd, into, std::min<std::size_t>(count, 300000 - offset), offset);
}

// Short reads of odd sizes, then nothing past the middle of each 64 KiB.
std::ptrdiff_t odd_pieces(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset) {
  if (offset % 65536 > 32768) return 0;
  return read_if_cached(fd, into, std::min<std::size_t>(count, 1 + offset % 997), offset);
}

// A reader that claims more than it was asked for must not be believed.
std::ptrdiff_t overclaiming(int, std::uint8_t*, std::size_t count, std::uint64_t) {
  return static_cast<std::ptrdiff_t>(count) + 1;
}

class FileCrc : public testing::Test {
 protected:
  void SetUp() override {
    build_crc16_table();
    std::string pattern = (fs::temp_directory_path() / "file-crc-test-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    ASSERT_GE(fd, 0);
    path_ = pattern;
    bytes_.resize(4 * kBlock + 20000);
    std::mt19937_64 random(5);
    for (auto& b : bytes_) b = static_cast<std::uint8_t>(random());
    ASSERT_EQ(::write(fd, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
    ::close(fd);
    fd_ = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  std::uint16_t expected(std::size_t length) const { return crc16_update(0, bytes_.data(), length); }

  fs::path path_;
  std::vector<std::uint8_t> bytes_;
  int fd_ = -1;
};

TEST_F(FileCrc, EveryCutAndCachedReaderGivesTheByteWiseCrc) {
  struct Reader {
    const char* name;
    CachedRead read;
  };
  const Reader readers[] = {{"read_if_cached", read_if_cached},
                            {"nothing_cached", nothing_cached},
                            {"cached_below_300000", cached_below_300000},
                            {"odd_pieces", odd_pieces},
                            {"overclaiming", overclaiming}};
  const std::size_t lengths[] = {
      0, 1, 4095, 4096, 4097, kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 4097, bytes_.size() - 1, bytes_.size()};
  for (const Reader& reader : readers)
    for (std::size_t length : lengths)
      for (unsigned parts : {0U, 1U, 2U, 3U, 4U, 7U}) {
        const auto crc = file_crc_in_parts(fd_, length, best_path(), parts, reader.read);
        ASSERT_TRUE(crc.has_value()) << reader.name << ", length " << length << ", " << parts << " parts";
        EXPECT_EQ(*crc, expected(length)) << reader.name << ", length " << length << ", " << parts << " parts";
      }
}

// The helpers meet the real kernel's answer for pages that are not in
// memory: they leave those to the calling thread, which reads them.
TEST_F(FileCrc, PagesNotInMemoryAreReadByTheCallingThread) {
  ASSERT_EQ(::fdatasync(fd_), 0);
  ASSERT_EQ(::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED), 0);
  EXPECT_EQ(file_crc_in_parts(fd_, bytes_.size(), best_path(), 4), expected(bytes_.size()));
  EXPECT_EQ(file_crc(fd_, bytes_.size(), CrcPath::slice16), expected(bytes_.size()));
}

TEST_F(FileCrc, RunPastTheEndOfTheFileFails) {
  for (unsigned parts : {1U, 2U, 4U}) {
    EXPECT_FALSE(file_crc_in_parts(fd_, bytes_.size() + 1, best_path(), parts)) << parts << " parts";
    EXPECT_FALSE(file_crc_in_parts(fd_, bytes_.size() + 5 * kBlock, best_path(), parts, nothing_cached))
        << parts << " parts";
  }
}

TEST(FileCrcFailures, UnreadableDescriptorsFail) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::write(pipe_ends[1], "0123456789", 10), 10);
  const int write_only = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(write_only, 0);
  for (int fd : {pipe_ends[0], write_only, -1})
    for (unsigned parts : {1U, 3U}) EXPECT_FALSE(file_crc_in_parts(fd, 5, CrcPath::slice16, parts)) << fd;
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ::close(write_only);
}

TEST(FileCrcParts, ShortRunsStayInOnePart) {
  for (std::uint64_t length : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 20})
    EXPECT_EQ(crc_parts(length), 1U) << length;
  for (std::uint64_t length : {std::uint64_t{1} << 30, std::uint64_t{1} << 62}) {
    EXPECT_GE(crc_parts(length), 1U);
    EXPECT_LE(crc_parts(length), 4U);
  }
}

}  // namespace
}  // namespace checkhdx
