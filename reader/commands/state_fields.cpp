/*
 * Writes and checks the single fields that state file lines are made of. Text is cleaned before it
 * is written, so a tab in a line can only be a separator, and split relies on that to find the
 * fields again. The two document functions mirror each other field by field.
 */
#include "reader/commands/state_fields.h"

#include <algorithm>
#include <charconv>

namespace lumo {

std::string StateFields::clean(std::string_view text) {
  std::string out;
  // The cast keeps bytes from 0x80 up: where char is signed they would compare below the blank and
  // be lost.
  for (char c : text.substr(0, kMaxText)) out += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  return out;
}

bool StateFields::split(std::string_view line, std::span<std::string_view> out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t tab = line.find('\t');
    // A tab must follow each field except the last. For three fields, "a", tab, "b" fails at the
    // second, which has no tab; a fourth field fails at the third, which has one.
    if ((tab == std::string_view::npos) != (i == out.size() - 1)) return false;
    out[i] = line.substr(0, tab);
    line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  }
  return !out.empty();
}

bool StateFields::number(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  // Ten digits cannot overflow 64 bits, so the range test below sees the true value.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters, as in "12x"; out is untouched on failure.
  if (error != std::errc() || end != text.data() + text.size() || value > max) return false;
  out = value;
  return true;
}

bool StateFields::number_or_none(std::string_view text, std::uint64_t max, std::int64_t& out) {
  if (text == "-1") {
    out = -1;
    return true;
  }
  std::uint64_t value = 0;
  if (!number(text, max, value)) return false;
  out = static_cast<std::int64_t>(value);
  return true;
}

std::string StateFields::document(const DocId& doc, std::string_view name) {
  const bool file = doc.kind() == kDocidPlainFile;
  // The V text ends in a tab and the return adds another, which leaves the file field empty and
  // keeps the count at five.
  std::string text = file ? "F\t0\t0\t" + clean(doc.file_name())
                          : "V\t" + std::to_string(docid_volume(doc)) + "\t" + std::to_string(docid_offset(doc)) + "\t";
  return text + "\t" + clean(name);
}

bool StateFields::document(std::span<const std::string_view> f, DocId& doc, std::string& name) {
  if (f.size() != kDocumentFields) return false;
  std::uint64_t volume = 0;
  std::uint64_t offset = 0;
  if (!number(f[1], 0xFFFF, volume) || !number(f[2], 0x7FFFFFFF, offset) || f[4].size() > kMaxText) return false;
  if (f[0] == "V") {
    if (!f[3].empty()) return false;
    doc = docid_for(static_cast<std::uint16_t>(volume), static_cast<std::uint32_t>(offset));
  } else if (f[0] == "F") {
    // A file name is used as it is: one with control bytes is no name we wrote.
    const bool control = std::any_of(f[3].begin(), f[3].end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
    if (f[3].empty() || control || !docid_make_file(doc, f[3])) return false;
  } else {
    return false;
  }
  // Set last, so a refused document leaves the caller's name as it was.
  name = clean(f[4]);
  return true;
}

}  // namespace lumo
