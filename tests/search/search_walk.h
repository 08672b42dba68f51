// What F7 must find in a document, found by the plain line walk: every line
// next_line gives, tested on its own.
#pragma once

#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "reader/reader.h"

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

}  // namespace lumo::testing
