#include "tests/library/volume_fixture.h"

#include <algorithm>

#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo::testing {

namespace {
constexpr std::size_t kArea = 530;
constexpr std::size_t kChunk = 8192;
}  // namespace

void put_le32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void put_le16(std::string& s, std::size_t at, std::uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void put_be32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}

VolumeImage build_volume(const std::vector<FixtureDoc>& docs, std::int64_t slots) {
  VolumeImage v;
  v.bytes.assign(kArea + 4, '\0');  // offset 0 names no document: start at 4
  put_be32(v.bytes, 12, static_cast<std::uint32_t>(2 + 4 * slots));
  const std::size_t usable = slots >= 1 && slots <= 128 ? static_cast<std::size_t>(slots) : 0;
  std::vector<std::size_t> last_in_slot(128, SIZE_MAX);
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const FixtureDoc& d = docs[i];
    const std::size_t at = v.bytes.size();
    const auto offset = static_cast<std::uint32_t>(at - kArea);
    std::string doc(50, '\0');
    doc += d.name;
    doc += '\0';
    doc += d.body;
    put_be32(doc, 0, static_cast<std::uint32_t>(doc.size() - 4));
    doc[5] = d.status;
    put_be32(doc, 10, static_cast<std::uint32_t>(36 + d.name.size() + 1));
    v.bytes += doc;
    v.offsets.push_back(offset);
    if (usable == 0) continue;
    const std::size_t h = name_hash(d.name) % usable;
    if (last_in_slot[h] == SIZE_MAX) {
      put_le32(v.bytes, 18 + 4 * h, offset);
    } else {
      put_be32(v.bytes, kArea + v.offsets[last_in_slot[h]] + 16, offset);
    }
    last_in_slot[h] = i;
  }
  return v;
}

std::string stored_document(const VolumeImage& v, std::size_t i) {
  const std::size_t at = kArea + v.offsets[i];
  const auto* b = reinterpret_cast<const std::uint8_t*>(v.bytes.data() + at);
  return v.bytes.substr(at, get_be32(b) + 4);
}

void set_next(VolumeImage& v, std::size_t i, std::uint32_t next) { put_be32(v.bytes, kArea + v.offsets[i] + 16, next); }

std::string lz_encode(std::string_view data) {
  std::string out;
  std::size_t flag_at = 0;
  int item = 8;
  std::size_t i = 0;
  while (i < data.size()) {
    if (item == 8) {
      flag_at = out.size();
      out += '\0';
      item = 0;
    }
    std::size_t best_len = 0, best_dist = 0;
    for (std::size_t j = i > 4095 ? i - 4095 : 0; j < i && best_len < 18; ++j) {
      std::size_t len = 0;
      while (len < 18 && i + len < data.size() && data[j + len] == data[i + len]) ++len;
      if (len > best_len) {
        best_len = len;
        best_dist = i - j;
      }
    }
    if (best_len >= 3) {
      out += static_cast<char>(best_dist & 0xFF);
      out += static_cast<char>(((best_dist >> 4) & 0xF0) | (best_len - 3));
      i += best_len;
    } else {
      out[flag_at] = static_cast<char>(out[flag_at] | (1 << item));
      out += data[i++];
    }
    ++item;
  }
  return out;
}

std::string pack(std::string_view contents) {
  const std::size_t chunks = (contents.size() + kChunk - 1) / kChunk;
  std::string file((chunks + 1) * 4, '\0');
  for (std::size_t k = 0; k < chunks; ++k) {
    const std::string_view piece = contents.substr(k * kChunk, kChunk);
    std::string record(12, '\0');
    record += lz_encode(piece);
    put_le32(record, 0, static_cast<std::uint32_t>(file.size()));
    put_le16(record, 4, static_cast<std::uint16_t>(record.size()));
    put_le32(record, 6, static_cast<std::uint32_t>(k * kChunk));
    put_le16(record, 10, static_cast<std::uint16_t>(piece.size()));
    put_le32(file, 4 * k, static_cast<std::uint32_t>(file.size()));
    file += record;
  }
  put_le32(file, 4 * chunks, static_cast<std::uint32_t>(file.size()));
  return file;
}

std::uint32_t record_position(std::string_view packed, std::size_t k) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(packed.data() + 4 * k);
  return static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
}

std::string test_name(std::string_view what) {
  std::string out;
  bool gap = false;
  for (char c : what) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      if (gap && !out.empty()) out += '_';
      out += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return out;
}

std::string pattern_bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    // Runs of text-like bytes that repeat with variations.
    if (i % 64 == 0) x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>('a' + ((i + (x >> 16)) % 23));
  }
  return s;
}

}  // namespace lumo::testing
