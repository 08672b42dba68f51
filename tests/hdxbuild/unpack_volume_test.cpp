// Reading a packed volume's contents back for extraction: every chunk in its
// place, and for a damaged volume the message of the first chunk that is
// wrong, whatever is wrong with the chunks after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "hdx/lz.h"
#include "library_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put_le(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) b[at + std::size_t(k)] = uint8_t(v >> (8 * k));
}

// A packed volume of `contents`, with where each record starts.
struct Packed {
  // Damage cases edit `file` through the offsets in `records`, so a case need not know how well
  // the chunks before it compressed.
  Bytes file;
  std::vector<std::size_t> records;
};

// Builds the volume by hand: a table of chunks + 1 little-endian offsets, then for each chunk a
// 12-byte header and its compressed data. The header holds the record's own file position, its
// length with header, the chunk's place in the contents and its unpacked length. With 8192-byte
// chunks, 200000 bytes make 25 chunks, a table of 104 bytes and a last chunk of 3392 bytes.
Packed pack(const Bytes& contents) {
  const std::size_t chunks = (contents.size() + hdx::kChunkSize - 1) / hdx::kChunkSize;
  Packed p;
  p.file.resize(4 * (chunks + 1));
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::size_t from = k * hdx::kChunkSize;
    const Bytes data =
        hdx::lz_compress(std::span(contents).subspan(from, std::min(hdx::kChunkSize, contents.size() - from)));
    const std::size_t at = p.file.size();
    p.records.push_back(at);
    p.file.resize(at + 12 + data.size());
    put_le(p.file, 4 * k, uint32_t(at), 4);
    put_le(p.file, at, uint32_t(at), 4);
    put_le(p.file, at + 4, uint32_t(12 + data.size()), 2);
    put_le(p.file, at + 6, uint32_t(from), 4);
    put_le(p.file, at + 10, uint32_t(std::min(hdx::kChunkSize, contents.size() - from)), 2);
    std::copy(data.begin(), data.end(), p.file.begin() + long(at + 12));
  }
  // The extra entry is the end of the last record, so every chunk ends where the next entry
  // points. Empty contents give just this entry, with the value 4.
  put_le(p.file, 4 * chunks, uint32_t(p.file.size()), 4);
  return p;
}

Bytes text(std::size_t n) {
  Bytes b(n);
  // The phrase is 45 bytes long, so the index never reaches its terminating zero. Every 997 bytes
  // the letters shift by 0, 1 or 2, which keeps the contents from being one plain repeat.
  for (std::size_t i = 0; i < n; ++i) b[i] = uint8_t("the quick brown fox jumps over the lazy dog\r\n"[i % 45] + (i / 997) % 3);
  return b;
}

// An empty result means that unpacking succeeded; it fails the caller's check, since no expected
// message is empty.
std::string unpack_error(const Bytes& file) {
  try {
    hdx::unpack_volume(file, "vol.ddb_packed");
  } catch (const hdx::BuildError& e) {
    return e.what();
  }
  return "";
}

TEST(UnpackVolume, GivesTheContentsBack) {
  // No chunk at all, the smallest chunk, one exactly full, one byte over into a second, and many
  // chunks.
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(8192), std::size_t(8193), std::size_t(200000)}) {
    const Bytes contents = text(size);
    EXPECT_EQ(hdx::unpack_volume(pack(contents).file, "vol.ddb_packed"), contents) << size;
  }
}

struct Damage {
  const char* what;
  std::function<void(Packed&)> apply;
  const char* message;  // the end of the error
};

// GoogleTest finds this by argument lookup and prints the case's description when a test fails.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

// Chunk k's data made to reach before its start: its first flag byte says
// match.
void break_data(Packed& p, std::size_t k) { p.file[p.records[k] + 12] = 0; }

// Chunks are counted from 0, so the last of the 25 is chunk 24. Table entry 3 is the end of chunk
// 2 as well as the start of chunk 3, which is why damage to it is reported for chunk 2.
const Damage kDamages[] = {
    {"a table entry past the end", [](Packed& p) { put_le(p.file, 4 * 3, uint32_t(p.file.size() + 1), 4); },
     "chunk 2: bad chunk table entry"},
    {"a record that names another place", [](Packed& p) { put_le(p.file, p.records[4], 7, 4); },
     "chunk 4: record header does not match"},
    {"a record of the wrong chunk", [](Packed& p) { put_le(p.file, p.records[1] + 6, 0, 4); },
     "chunk 1: wrong logical position"},
    {"data that does not decode", [](Packed& p) { break_data(p, 5); }, "chunk 5: data does not decode to its length"},
    {"a chunk one byte short", [](Packed& p) { put_le(p.file, p.records[2] + 10, 8191, 2); },
     "chunk 2: data does not decode to its length"},
    {"a last chunk one byte longer", [](Packed& p) { put_le(p.file, p.records.back() + 10, 200000 % 8192 + 1, 2); },
     "chunk 24: data does not decode to its length"},
    {"a length the data cannot give",
     [](Packed& p) {
       // A record of one literal that claims a whole chunk.
       put_le(p.file, p.records.back() + 10, 8192, 2);
     },
     "chunk 24: data does not decode to its length"},
    {"bad data before a bad header",
     [](Packed& p) {
       // The later fault is in a header and the earlier one in data: checking all headers before
       // decoding anything would wrongly name chunk 6.
       break_data(p, 3);
       put_le(p.file, p.records[6], 7, 4);
     },
     "chunk 3: data does not decode to its length"},
    {"a bad header before bad data",
     [](Packed& p) {
       put_le(p.file, p.records[3], 7, 4);
       break_data(p, 6);
     },
     "chunk 3: record header does not match"},
    {"bad data in two chunks",
     [](Packed& p) {
       // The higher chunk is damaged first, to show that position in the volume decides the
       // message.
       break_data(p, 9);
       break_data(p, 2);
     },
     "chunk 2: data does not decode to its length"},
};

class Damaged : public ::testing::TestWithParam<Damage> {};

TEST_P(Damaged, FirstBadChunkNamed) {
  Packed p = pack(text(200000));
  GetParam().apply(p);
  const std::string error = unpack_error(p.file);
  // Only the start and the end of the message are compared, so a failure prints the whole text.
  EXPECT_TRUE(error.ends_with(GetParam().message)) << error;
  EXPECT_NE(error.find("vol.ddb_packed: damaged packed volume: "), std::string::npos) << error;
}

// Test names may hold only letters, digits and underscores, so "bad data in two chunks" becomes
// "bad_data_in_two_chunks".
INSTANTIATE_TEST_SUITE_P(Unpack, Damaged, ::testing::ValuesIn(kDamages), [](const auto& param) {
  std::string name = param.param.what;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
