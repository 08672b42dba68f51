// The CRC of the first bytes of an open file. A long run is cut into parts,
// one per thread, so that several cores copy out of the page cache and fold
// at once. Helper threads start only when the run's first block is in
// memory and read only what is; the calling thread then reads everything
// else in file order, so that a disk still sees a single sequential reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "verifier/crc16_fast.h"

namespace checkhdx {

// Reads into `into` what of the count bytes at offset is in memory, without
// waiting for the device; returns how many bytes arrived, 0 or less when
// none did (not in memory, end of file, or an error).
using CachedRead = std::ptrdiff_t (*)(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset);
std::ptrdiff_t read_if_cached(int fd, std::uint8_t* into, std::size_t count, std::uint64_t offset);

// How many parts file_crc cuts a run of length bytes into on this machine:
// parts of at least several megabytes, at most one per core it may use.
unsigned crc_parts(std::uint64_t length);

// The CRC from 0 of the bytes [0, length) of fd, or nothing when they could
// not all be read: reading failed (errno says why) or the file ended first
// (errno 0).
std::optional<std::uint16_t> file_crc(int fd, std::uint64_t length, CrcPath path);

// As file_crc, cut into `parts` parts (1: no helper thread), whose helper
// threads read with cached_read. All helpers have ended when this returns.
std::optional<std::uint16_t> file_crc_in_parts(int fd, std::uint64_t length, CrcPath path, unsigned parts,
                                               CachedRead cached_read = read_if_cached);

}  // namespace checkhdx
