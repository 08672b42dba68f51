// The 14-byte verification trailer at the end of a distributed file:
//
//   00 00 00 0A  "c1crc:"  lo hi  ~lo ~hi
//
// lo/hi: the CRC-16 (reflected, polynomial 0xA001, initial 0) of every byte
// before the trailer.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace hdx {

inline constexpr std::size_t kTrailerSize = 14;

uint16_t crc16(std::span<const uint8_t> data, uint16_t crc = 0);
std::array<uint8_t, kTrailerSize> make_trailer(std::span<const uint8_t> covered);
// The trailer of bytes whose CRC-16 is `crc`, for a file made of pieces.
std::array<uint8_t, kTrailerSize> trailer_for_crc(uint16_t crc);
void append_trailer(std::vector<uint8_t>& bytes);
// True when the last 14 bytes are a well-formed trailer that matches the rest.
bool has_valid_trailer(std::span<const uint8_t> bytes);

// Appends a trailer to a regular file on disk, written whole or not at all.
// A file that ends with a valid trailer already is left as it is: false.
// Throws BuildError naming the file when it is not a regular file (a FIFO,
// a folder, a device) or cannot be read or written.
bool stamp_file(const std::filesystem::path& file);

// Stamps each file in turn, one that fails not stopping the others; says on
// `out` which were left as they were and on `err` why one failed. Returns
// the exit status: 0, or 1 when a file could not be stamped.
int stamp_files(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace hdx
