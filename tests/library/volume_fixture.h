// Hand-made library files for the tests: plain volumes with their name
// directory, packed containers around any contents, and LZ streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::testing {

struct FixtureDoc {
  std::string name;
  std::string body;   // the bytes after the directory entry and the name
  char status = ' ';  // byte 5; 'd' marks a deleted user document
};

struct VolumeImage {
  std::string bytes;
  std::vector<std::uint32_t> offsets;  // document offset of each document, in the order given
};

// A plain volume with `slots` hash slots (V = 2 + 4 * slots, stored as given
// even when it makes no sense); documents chained per slot in the order given.
VolumeImage build_volume(const std::vector<FixtureDoc>& docs, std::int64_t slots = 128);

// The whole stored document (length field first) of document i.
std::string stored_document(const VolumeImage& v, std::size_t i);

// Overwrites the next-entry field of document i.
void set_next(VolumeImage& v, std::size_t i, std::uint32_t next);

// A greedy LZ encoding of `data` in the packed volumes' format.
std::string lz_encode(std::string_view data);

// A packed container around `contents`: chunk table, then one record per
// 8192 bytes.
std::string pack(std::string_view contents);

// The file position of record k in a packed container.
std::uint32_t record_position(std::string_view packed, std::size_t k);

void put_le32(std::string& s, std::size_t at, std::uint32_t v);
void put_le16(std::string& s, std::size_t at, std::uint16_t v);
void put_be32(std::string& s, std::size_t at, std::uint32_t v);

// A test name made of the letters and digits of a description.
std::string test_name(std::string_view what);

// Bytes of a recognisable pattern that the encoder can shorten.
std::string pattern_bytes(std::size_t n, unsigned seed = 1);

}  // namespace lumo::testing
