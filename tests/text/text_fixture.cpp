/*
 * Builds documents as big-endian byte strings and feeds them to the reader under test. Records are
 * made first, joined by record_document, handed over by memory or plain, and then opened with
 * set_up, after which the line helpers can walk them. Length fields count the bytes after
 * themselves.
 */
#include "tests/text/text_fixture.h"

#include <algorithm>

namespace lumo::testing {

std::string be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

std::string be32(std::uint32_t v) { return be16(static_cast<std::uint16_t>(v >> 16)) + be16(static_cast<std::uint16_t>(v)); }

std::string link_entry(std::uint8_t b0, std::uint8_t b1, std::uint16_t volume, std::uint32_t offset) {
  // Starting from a std::string makes each + append a character instead of adding numbers. The
  // sizes are 1 + 1 + 1 + 2 + 4 = 9.
  return std::string(1, '\0') + static_cast<char>(b0) + static_cast<char>(b1) + be16(volume) + be32(offset);
}

std::string doc_record(char display, std::uint16_t parent_volume, std::uint32_t parent_offset, const std::string& name) {
  // The fixed part is 40 bytes and the zero-ended name follows it, so the name "Doc" gives 44
  // bytes and a length field of 40.
  std::string r(40, '\0');
  r[4] = 'D';
  r[5] = display;
  r.replace(10, 2, be16(parent_volume));
  r.replace(12, 4, be32(parent_offset));
  r += name;
  r += '\0';
  r.replace(0, 4, be32(static_cast<std::uint32_t>(r.size() - 4)));
  return r;
}

std::string link_record(const std::vector<std::string>& entries, int count) {
  // The length is written as 0 first and filled in once the entries are appended: two entries make
  // 25 bytes and a length of 21.
  std::string r = be32(0) + "L" + be16(static_cast<std::uint16_t>(count < 0 ? entries.size() : count));
  for (const auto& e : entries) r += e;
  r.replace(0, 4, be32(static_cast<std::uint32_t>(r.size() - 4)));
  return r;
}

std::string other_record(char type, const std::string& body) {
  return be32(static_cast<std::uint32_t>(body.size() + 1)) + type + body;
}

// The 8 covers the type, one zero byte, the 2-byte width and 4 zero bytes; with its length field
// the record takes 12 bytes.
std::string text_record(std::uint16_t width) { return be32(8) + "V" + std::string(1, '\0') + be16(width) + be32(0); }

std::string record_document(const std::string& records, const std::string& text) {
  std::string d = be32(0) + std::string(6, '\0') + records + text;
  d.replace(0, 4, be32(static_cast<std::uint32_t>(d.size() - 4)));
  return d;
}

DocId TextTest::plain(const std::string& name, const std::string& bytes) {
  dir.write(name, bytes);
  DocId id;
  docid_make_file(id, name);
  return id;
}

// The size is passed as 16 bits, so the bytes must number fewer than 65,536.
DocId TextTest::memory(const std::string& bytes) {
  auto& lib = t.reader.library;
  lib.memdoc_begin();
  lib.memdoc_append(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint16_t>(bytes.size()));
  DocId id;
  id.bytes[0] = kDocidMemory;
  return id;
}

// A failed ASSERT leaves only this helper; the calling test carries on.
void TextTest::set_up(const DocId& id, int user_copy) { ASSERT_EQ(doc().setupdoc(id, user_copy), 1); }

std::string TextTest::line_at(TextPos p) {
  const auto* b = reinterpret_cast<const char*>(doc().pos_ptr(p));
  if (b == nullptr) return {};
  return std::string(b, std::find(b, b + 5000, '\n'));
}

std::vector<TextPos> TextTest::lines_forward() {
  std::vector<TextPos> out;
  // Position 0 starts the walk and also ends it, so the loop finishes only if next_line returns 0
  // after the last line.
  for (TextPos p = doc().next_line(0); p != 0; p = doc().next_line(p)) out.push_back(p);
  return out;
}

std::vector<TextPos> TextTest::lines_backward() {
  std::vector<TextPos> out;
  for (TextPos p = doc().prev_line(0); p != 0; p = doc().prev_line(p)) out.push_back(p);
  // Collected from the last line to the first, then reversed, so both walks can be compared with
  // the same list.
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<std::string> TextTest::texts(const std::vector<TextPos>& positions) {
  std::vector<std::string> out;
  for (TextPos p : positions) out.push_back(line_at(p));
  return out;
}

}  // namespace lumo::testing
