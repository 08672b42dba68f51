/*
 * Decodes volumes with its own byte readers and reports mismatches as GoogleTest expectations,
 * which let the run go on. A packed volume is first turned into its logical bytes; name lookup and
 * document parsing work on those. The offset that a lookup returns is the one the parser takes,
 * and both count it from byte 530.
 */
#include "volume_probe.h"

#include <gtest/gtest.h>

#include "hdx/lz.h"

namespace probe {

uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint16_t be16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
static uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
static uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

std::vector<uint8_t> unpack(std::span<const uint8_t> packed) {
  std::vector<uint8_t> out;
  EXPECT_GE(packed.size(), 4u);
  if (packed.size() < 4) return out;
  const uint32_t first = le32(packed, 0);
  // The first record follows the table directly, so its offset is the table's size: 104 bytes are
  // 26 entries, the last of which is only an end mark, hence 25 chunks.
  const std::size_t chunks = first / 4 - 1;
  for (std::size_t k = 0; k < chunks; ++k) {
    const uint32_t pos = le32(packed, 4 * k);
    const uint32_t end = le32(packed, 4 * k + 4);
    EXPECT_LE(end, packed.size());
    EXPECT_LE(end - pos, 8216u) << "chunk " << k;
    EXPECT_EQ(le32(packed, pos), pos);
    EXPECT_EQ(le16(packed, pos + 4), end - pos);
    EXPECT_EQ(le32(packed, pos + 6), k * 8192);
    const uint16_t length = le16(packed, pos + 10);
    // Only the last chunk may be shorter than 8192 bytes.
    if (k + 1 < chunks) {
      EXPECT_EQ(length, 8192);
    }
    auto data = hdx::lz_decompress(packed.subspan(pos + 12, end - pos - 12));
    EXPECT_TRUE(data.has_value());
    if (!data) return out;
    EXPECT_EQ(data->size(), length);
    out.insert(out.end(), data->begin(), data->end());
  }
  return out;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
static bool same_folded(const std::string& a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto f = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (f(static_cast<unsigned char>(a[i])) != f(b[i])) return false;
  }
  return true;
}

uint32_t lookup(std::span<const uint8_t> volume, const std::string& name, bool skip_deleted) {
  const uint32_t slots = (be32(volume, 12) - 2) / 4;
  uint16_t h = uint16_t(name.size());
  // OR with 0x20 makes both cases of a letter hash alike: "A" and "a" both end at 2306 after the
  // closing round. The sign extension matters for bytes above 0x7F, whose high bits enter the
  // hash.
  for (char c : name) h = uint16_t((h * 15073u + uint16_t(int16_t(static_cast<signed char>(c)) | 0x20)) & 0x7FFF);
  h = uint16_t((h * 15073u) & 0x7FFF);
  uint32_t p = le32(volume, 18 + 4 * (h % slots));
  // Offset 0 ends a chain; the guard ends one that loops, as not found.
  for (int guard = 0; p != 0 && guard < 100000; ++guard) {
    const std::size_t at = 530 + p;
    const uint32_t next = be32(volume, at + 16);
    const uint32_t l = be32(volume, at + 10);
    if (!(skip_deleted && volume[at + 5] == 'd')) {
      // The length at +10 does not count its own four bytes, so the record ends at +14 + l; the
      // name field from +50 is therefore l - 36 bytes, cut at its first zero byte.
      auto stored = volume.subspan(at + 50, l - 36);
      const std::size_t len = std::find(stored.begin(), stored.end(), 0) - stored.begin();
      if (same_folded(name, stored.first(len))) return p;
    }
    p = next;
  }
  return 0;
}

// Walks the document's records in order, from the one with the name to the text record. Each
// starts with a big-endian length that leaves out its own four bytes, then a type letter, so the
// next is l + 4 bytes on.
Header parse_document(std::span<const uint8_t> volume, uint32_t offset) {
  Header h;
  const std::size_t base = 530 + offset;
  const uint32_t n = be32(volume, base);
  EXPECT_LE(base + 4 + n, volume.size());
  auto doc = volume.subspan(base, n + 4);
  std::size_t at = 10;
  const uint32_t dl = be32(doc, at);
  h.display = char(doc[at + 5]);
  h.parent_volume = be16(doc, at + 10);
  h.parent_offset = be32(doc, at + 12);
  for (std::size_t i = at + 40; i < at + 4 + dl && doc[i]; ++i) h.name.push_back(char(doc[i]));
  at += dl + 4;
  while (at + 5 <= doc.size() && doc[at + 4] != 'V') {
    const uint32_t l = be32(doc, at);
    if (doc[at + 4] == 'L') {
      EXPECT_LE(l + 4, 512u);
      const uint16_t count = be16(doc, at + 5);
      for (std::size_t e = 0; e < count; ++e) {
        // Entries are 9 bytes each, after the length, type and count: with two links they start at
        // at + 7 and at + 16.
        const std::size_t p = at + 7 + 9 * e;
        h.links.push_back({doc[p + 1], doc[p + 2], be16(doc, p + 3), be32(doc, p + 5)});
      }
    } else {
      h.other_types.push_back(char(doc[at + 4]));
    }
    at += l + 4;
  }
  EXPECT_LT(at + 12, doc.size() + 1) << "no text record";
  h.width = be16(doc, at + 6);
  // The text starts 12 bytes into the 'V' record and is taken to the document's end, not by that
  // record's length.
  h.header_length = at + 12;
  EXPECT_LE(h.header_length, 4096u);
  h.text.assign(doc.begin() + long(h.header_length), doc.end());
  return h;
}

}  // namespace probe
