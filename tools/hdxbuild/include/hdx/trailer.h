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
#include <span>
#include <vector>

namespace hdx {

inline constexpr std::size_t kTrailerSize = 14;

uint16_t crc16(std::span<const uint8_t> data, uint16_t crc = 0);
std::array<uint8_t, kTrailerSize> make_trailer(std::span<const uint8_t> covered);
// The trailer of a file whose bytes before it have this CRC (crc16 taken
// piece by piece as the file is written).
std::array<uint8_t, kTrailerSize> trailer_for_crc(uint16_t crc);
void append_trailer(std::vector<uint8_t>& bytes);
// True when the last 14 bytes are a well-formed trailer that matches the rest.
bool has_valid_trailer(std::span<const uint8_t> bytes);

// Appends a trailer to a file on disk (written to a temporary name and
// renamed over it). Throws BuildError when the file cannot be read or written.
void stamp_file(const std::filesystem::path& file);

}  // namespace hdx
