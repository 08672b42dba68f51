/*
 * Collects lines of text and turns them into the byte image of a document. Lines gather in one
 * string. The image is built afresh from it at each request, so lines may still be added
 * afterwards.
 */
#include "reader/library/generated_document.h"

#include <algorithm>

namespace lumo {

namespace {

constexpr std::size_t kNameAt = 40;
constexpr std::size_t kTextRecordSize = 12;
constexpr std::size_t kLongestLine = 200;  // well inside one 4096-byte chunk
constexpr std::uint16_t kWidth = 80;

void put_be32(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

GeneratedDocument::GeneratedDocument(char display, std::string_view name) : display_(display), name_(name) {}

void GeneratedDocument::add_line(std::string_view text) {
  // Without an LF, find gives npos and the limit of 200 wins; an empty text still adds a blank
  // line.
  text = text.substr(0, std::min(text.find('\n'), kLongestLine));
  text_.append(text);
  text_ += '\n';
}

std::vector<std::uint8_t> GeneratedDocument::bytes() const {
  // For the name "Keys" the document record is 45 bytes, so the text record starts at 55 and the
  // text at 67.
  const std::size_t doc_record = kNameAt + name_.size() + 1;
  const std::size_t text_record = 10 + doc_record;
  const std::size_t text_at = text_record + kTextRecordSize;
  // The zero fill also supplies the NUL after the name.
  std::vector<std::uint8_t> out(text_at, 0);
  // Each length leaves out its own four bytes.
  put_be32(out, 0, text_at + text_.size() - 4);
  put_be32(out, 10, doc_record - 4);
  out[10 + 4] = 'D';
  out[10 + 5] = static_cast<std::uint8_t>(display_);
  std::copy(name_.begin(), name_.end(), out.begin() + static_cast<std::ptrdiff_t>(10 + kNameAt));
  put_be32(out, text_record, text_.size() + kTextRecordSize - 4);
  out[text_record + 4] = 'V';
  out[text_record + 6] = static_cast<std::uint8_t>(kWidth >> 8);
  out[text_record + 7] = static_cast<std::uint8_t>(kWidth & 0xFF);
  out.insert(out.end(), text_.begin(), text_.end());
  return out;
}

// The name must not be 0, which open_ref takes for the Search Buffer.
DocId GeneratedDocument::id(std::uint8_t name) {
  DocId id;
  id.bytes[0] = kDocidMemory;
  id.bytes[1] = name;
  return id;
}

}  // namespace lumo
