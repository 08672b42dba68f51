#include "verifier/file_crc.h"

#include <sched.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "verifier/crc16_combine.h"

namespace checkhdx {
namespace {

// Large enough that the per-call cost of pread() vanishes, small enough that
// the block stays in the core's level-2 cache between the kernel writing it
// and the CRC reading it.
constexpr std::size_t kBlockSize = 256 * 1024;

// Each part adds a core that copies out of the page cache and folds; four
// verify a cached file several times faster than one thread does, and more
// would take cores from other work for little time saved.
constexpr unsigned kMaxParts = 4;
// Below this a helper thread costs more than it saves.
constexpr std::uint64_t kMinPartLength = 16 << 20;

// Part boundaries fall on page boundaries, so that every copy out of the
// page cache starts at the beginning of a page.
constexpr std::uint64_t kPage = 4096;

// Page-aligned: the kernel copies into an unaligned buffer at a fraction of
// the speed on some processors.
struct alignas(kPage) Block {
  std::array<std::uint8_t, kBlockSize> bytes;
};

// The bytes [begin, end) of the file; crc is the CRC from 0 of [begin, next).
struct Part {
  std::uint64_t begin = 0;
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  std::uint16_t crc = 0;
};

std::size_t block_length(const Part& part) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(part.end - part.next, kBlockSize));
}

// Reads the part's next block as far as it is in memory; false when none of
// it is. Failures need no report here: read_rest meets them again.
bool read_cached_block(Part& part, int fd, CrcPath path, CachedRead cached_read, std::uint8_t* buffer) {
  const std::size_t run = block_length(part);
  const std::ptrdiff_t got = cached_read(fd, buffer, run, part.next);
  if (got <= 0 || static_cast<std::size_t>(got) > run) return false;
  part.crc = crc16_compute(path, part.crc, std::span(buffer, static_cast<std::size_t>(got)));
  part.next += static_cast<std::uint64_t>(got);
  return true;
}

// A helper thread's work: goes through the part as far as it is in memory.
void read_cached_prefix(Part& part, int fd, CrcPath path, CachedRead cached_read, std::uint8_t* buffer) {
  while (part.next < part.end && read_cached_block(part, fd, path, cached_read, buffer)) {
  }
}

// Reads the rest of the part, waiting for the device as need be; false when
// reading fails or the file ends first.
bool read_rest(Part& part, int fd, CrcPath path, std::uint8_t* buffer) {
  while (part.next < part.end) {
    const ssize_t got = ::pread(fd, buffer, block_length(part), static_cast<off_t>(part.next));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) errno = 0;  // the file ended first: no error of the system's
    if (got <= 0) return false;
    part.crc = crc16_compute(path, part.crc, std::span(buffer, static_cast<std::size_t>(got)));
    part.next += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The parts of [0, length) in order, all but the last of the same length.
std::vector<Part> cut(std::uint64_t length, unsigned parts) {
  const std::uint64_t share = length / parts / kPage * kPage;
  std::vector<Part> cuts(parts);
  for (unsigned i = 0; i < parts; ++i) {
    cuts[i].begin = cuts[i].next = i * share;
    cuts[i].end = i + 1 == parts ? length : (i + 1) * share;
  }
  return cuts;
}

}  // namespace

std::ptrdiff_t read_if_cached(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset) {
  iovec vector{into, count};
  return ::preadv2(fd, &vector, 1, static_cast<off_t>(offset), RWF_NOWAIT);
}

unsigned crc_parts(std::uint64_t length) {
  cpu_set_t usable;
  const int cpus = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
  const std::uint64_t most =
      std::min<std::uint64_t>({kMaxParts, static_cast<std::uint64_t>(std::max(cpus, 1)), length / kMinPartLength});
  return static_cast<unsigned>(std::max<std::uint64_t>(most, 1));
}

std::optional<std::uint16_t> file_crc(int fd, std::uint64_t length, CrcPath path) {
  return file_crc_in_parts(fd, length, path, crc_parts(length));
}

std::optional<std::uint16_t> file_crc_in_parts(int fd, std::uint64_t length, CrcPath path, unsigned parts,
                                               CachedRead cached_read) {
  std::vector<Part> cuts = cut(length, std::max(parts, 1U));
  std::vector<std::unique_ptr<Block>> buffers;  // not zeroed: the kernel writes each byte before it is used
  for (std::size_t i = 0; i < cuts.size(); ++i) buffers.push_back(std::make_unique_for_overwrite<Block>());

  std::uint8_t* const own_buffer = buffers[0]->bytes.data();
  // Helpers pay off only when the file is in memory. One that finds it is
  // not still costs time, as the kernel's reading ahead for the calling
  // thread is disturbed, so the first block decides whether they start.
  const bool in_memory = cuts.size() > 1 && read_cached_block(cuts[0], fd, path, cached_read, own_buffer);
  bool first_read = false;
  {
    std::vector<std::jthread> helpers;  // joined at the end of this block
    helpers.reserve(cuts.size() - 1);
    for (std::size_t i = 1; in_memory && i < cuts.size(); ++i) {
      try {
        helpers.emplace_back(read_cached_prefix, std::ref(cuts[i]), fd, path, cached_read, buffers[i]->bytes.data());
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the parts left are read below
      }
    }
    first_read = read_rest(cuts[0], fd, path, own_buffer);
  }
  if (!first_read) return std::nullopt;

  std::uint16_t crc = cuts[0].crc;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    if (!read_rest(cuts[i], fd, path, own_buffer)) return std::nullopt;
    crc = crc16_combine(crc, cuts[i].crc, cuts[i].end - cuts[i].begin);
  }
  return crc;
}

}  // namespace checkhdx
