/*
 * Computes a table-driven CRC-16 and keeps it in a trailer at the end of a file. The trailer is a
 * fixed marker, the CRC and the CRC's complement. Stamping reads the whole file, checks for a
 * valid trailer, and only then appends one and replaces the file.
 */
#include "hdx/trailer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>

#include "hdx/library.h"
#include "output_files.h"

namespace hdx {
namespace {

// Each entry is the CRC of one byte, worked bit by bit from the low end: entry 1 comes to 0xC0C1.
constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = uint16_t(i);
    for (int b = 0; b < 8; ++b) r = (r & 1) ? uint16_t((r >> 1) ^ 0xA001) : uint16_t(r >> 1);
    t[i] = r;
  }
  return t;
}
constexpr auto kTable = make_table();
constexpr uint8_t kMagic[10] = {0, 0, 0, 10, 'c', '1', 'c', 'r', 'c', ':'};

}  // namespace

// Nothing is inverted at the end, so passing one piece's result as `crc` for the next gives the
// CRC of both together.
uint16_t crc16(std::span<const uint8_t> data, uint16_t crc) {
  for (uint8_t b : data) crc = uint16_t(kTable[(crc ^ b) & 0xFF] ^ (crc >> 8));
  return crc;
}

std::array<uint8_t, kTrailerSize> make_trailer(std::span<const uint8_t> covered) { return trailer_for_crc(crc16(covered)); }

std::array<uint8_t, kTrailerSize> trailer_for_crc(uint16_t crc) {
  std::array<uint8_t, kTrailerSize> t{};
  std::memcpy(t.data(), kMagic, sizeof kMagic);
  // Low byte first: 0x1234 is stored as 34 12 CB ED.
  t[10] = uint8_t(crc & 0xFF);
  t[11] = uint8_t(crc >> 8);
  t[12] = uint8_t(~t[10]);
  t[13] = uint8_t(~t[11]);
  return t;
}

void append_trailer(std::vector<uint8_t>& bytes) {
  const auto t = make_trailer(bytes);
  bytes.insert(bytes.end(), t.begin(), t.end());
}

bool has_valid_trailer(std::span<const uint8_t> bytes) {
  if (bytes.size() < kTrailerSize) return false;
  // The CRC of the whole file only when its end looks like a trailer.
  const auto tail = bytes.last(kTrailerSize);
  // The casts are needed because ~ works on int: ~0x34 is -53 and would never equal 0xCB.
  if (!std::equal(std::begin(kMagic), std::end(kMagic), tail.begin()) || uint8_t(~tail[10]) != tail[12] ||
      uint8_t(~tail[11]) != tail[13])
    return false;
  const auto covered = bytes.first(bytes.size() - kTrailerSize);
  const auto expect = make_trailer(covered);
  return std::equal(expect.begin(), expect.end(), bytes.end() - kTrailerSize);
}

bool stamp_file(const std::filesystem::path& file) {
  std::vector<uint8_t> bytes = read_file(file);
  if (has_valid_trailer(bytes)) return false;  // a second trailer would cover the first
  append_trailer(bytes);
  replace_file(file, bytes);
  return true;
}

// A BuildError makes the status 1 but the remaining files are still tried; an already stamped file
// is no failure.
int stamp_files(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const auto& file : files) {
    try {
      if (!stamp_file(file)) out << "hdxbuild: " << file << ": carries a valid trailer already; left as it is\n";
    } catch (const BuildError& e) {
      err << "hdxbuild: " << e.what() << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace hdx
