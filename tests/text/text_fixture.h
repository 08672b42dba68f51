// What the text tests share: a reader in a temporary folder with its pool
// built, plain-file and in-memory documents made of bytes, and hand-made
// document headers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/service/text_helpers.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

std::string be16(std::uint16_t v);
std::string be32(std::uint32_t v);

// One 9-byte link entry.
std::string link_entry(std::uint8_t b0, std::uint8_t b1, std::uint16_t volume, std::uint32_t offset);

// Header records, each with its 4-byte length in front.
std::string doc_record(char display, std::uint16_t parent_volume = 0, std::uint32_t parent_offset = 0,
                       const std::string& name = "Doc");
std::string link_record(const std::vector<std::string>& entries, int count = -1);
std::string other_record(char type, const std::string& body);
std::string text_record(std::uint16_t width = 0);
// A stored document: its length field, six unread bytes, the records, the text.
std::string record_document(const std::string& records, const std::string& text);

class TextTest : public ::testing::Test {
 protected:
  TextTest() { t.reader.buffers.init(); }

  Document& doc() { return t.reader.document; }
  BufferPool& pool() { return t.reader.buffers; }

  // A plain file with these bytes (kind '2').
  DocId plain(const std::string& name, const std::string& bytes);
  // The in-memory document with these bytes (kind '3').
  DocId memory(const std::string& bytes);
  // setupdoc that must succeed.
  void set_up(const DocId& id, int user_copy = 0);

  // The line at a position, without its line feed.
  std::string line_at(TextPos p);
  std::vector<TextPos> lines_forward();
  std::vector<TextPos> lines_backward();
  std::vector<std::string> texts(const std::vector<TextPos>& positions);

  TempDir dir{true};
  TestReader t;
};

}  // namespace lumo::testing
