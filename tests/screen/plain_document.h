// A plain text file of numbered lines set up as the current document, so the
// window can scroll over real line positions.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "reader/service/docid.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

inline constexpr int kLineBytes = 8;  // "line NN\n"

// The position of line n: its offset in the file + 101.
inline TextPos line_pos(int n) { return POS_BIAS + n * kLineBytes; }

inline std::string numbered_line(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "line %02d", n);
  return text;
}

// Writes `lines` numbered lines into dir and makes them the current document.
inline void open_plain_document(TestReader& t, const TempDir& dir, int lines) {
  std::string bytes;
  for (int n = 0; n < lines; ++n) bytes += numbered_line(n) + "\n";
  const auto path = dir.write("lines.txt", bytes);
  t.reader.buffers.init();
  DocId id;
  ASSERT_TRUE(docid_make_file(id, path.string()));
  ASSERT_EQ(t.reader.document.setupdoc(id, 0), 1);
}

}  // namespace lumo::testing
