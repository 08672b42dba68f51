// What F7 must find in a document, found by the plain line walk: every line
// next_line gives, tested on its own; and the damage the search tests make.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "reader/reader.h"
#include "reader/service/byte_order.h"

namespace lumo::testing {

struct Hit {
  TextPos line = 0;
  int column = -1;
  bool operator==(const Hit&) const = default;
};

// The first `most` hits of the folded pattern in the current document, in order.
inline std::vector<Hit> walked_hits(Reader& reader, std::string_view folded, std::size_t most) {
  std::vector<Hit> hits;
  Document& doc = reader.document;
  for (TextPos p = doc.next_line(0); p != 0 && hits.size() < most; p = doc.next_line(p))
    if (const int column = reader.search.line_match_column(folded, p); column >= 0) hits.push_back({p, column});
  return hits;
}

// F7, the pattern as typed, and Enter (Enter alone goes on after the last hit).
inline std::vector<KeyCode> f7_keys(std::string_view typed) {
  std::vector<KeyCode> k{key::F7};
  for (char c : typed) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  k.push_back(key::Enter);
  return k;
}

// Overwrites the LZ data of stored chunk `k` of a packed volume with a match
// of distance 0.
inline void damage_chunk(const std::filesystem::path& volume, std::size_t k) {
  std::fstream f(volume, std::ios::in | std::ios::out | std::ios::binary);
  std::uint8_t entry[4];
  f.seekg(static_cast<std::streamoff>(4 * k));
  f.read(reinterpret_cast<char*>(entry), 4);
  const std::uint32_t record = get_le32(entry);
  const char bad[3] = {0, 0, 0};  // flag byte: a match; its distance 0
  f.seekp(static_cast<std::streamoff>(record + 12));
  f.write(bad, 3);
}

}  // namespace lumo::testing
