/*
 * Steps over length-prefixed records: the document record gives the display letter and name, then
 * each length leads to the next record until the text record yields the text offset.
 */
#include "fulltext/stored_document.h"

#include <algorithm>

namespace fulltext {

namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

std::optional<StoredHeader> read_stored_header(std::span<const std::uint8_t> head) {
  if (head.size() < 14) return std::nullopt;
  StoredHeader h;
  const std::uint64_t total = std::uint64_t{be32(head, 0)} + 4;
  if (total > 0xFFFFFFFFu) return std::nullopt;
  h.length = static_cast<std::uint32_t>(total);
  const std::size_t limit = std::min<std::size_t>({head.size(), kHeaderLimit, std::size_t{h.length}});
  const auto bytes = head.first(limit);
  h.status = static_cast<char>(bytes[5]);
  // The document record.
  std::size_t at = 10;
  const std::uint32_t l = be32(bytes, at);
  // L counts the bytes after its own field, so L = 37 ends the record at +41 and leaves one byte
  // for the name.
  if (l < 37 || l > bytes.size() - at - 4) return std::nullopt;
  h.display = static_cast<char>(bytes[at + 5]);
  for (std::size_t i = at + 40; i < at + 4 + l && bytes[i]; ++i) h.name.push_back(static_cast<char>(bytes[i]));
  at += 4 + std::size_t{l};
  // The records after it, up to the text record.
  while (at + 5 <= bytes.size()) {
    if (bytes[at + 4] == 'V') {
      if (at + 12 > bytes.size()) return std::nullopt;
      // A document record with L = 45 ends at 10 + 4 + 45 = 59; a V record there puts the text at
      // 71.
      h.text_offset = static_cast<std::uint32_t>(at + 12);
      return h;
    }
    const std::uint32_t len = be32(bytes, at);
    if (len < 1 || len > bytes.size() - at - 4) return std::nullopt;
    at += 4 + std::size_t{len};
  }
  return std::nullopt;
}

}  // namespace fulltext
