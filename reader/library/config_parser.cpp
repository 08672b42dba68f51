/*
 * Cuts a configuration file into lines and the current line into keywords, words and numbers.
 * next_line has to come first; the other methods then work from pos_ and move it past what they
 * took.
 */
#include "reader/library/config_parser.h"

#include <algorithm>

#include "platform/ascii.h"
#include "reader/service/text_helpers.h"

namespace lumo {

void ConfigParser::next_line() {
  for (;;) {
    auto line = Service::read_trimmed_line(file_);
    if (!line) service_.fatal_error("vudisk", 101, "Invalid configuration file.");
    if (!line->empty()) {
      line_ = std::move(*line);
      pos_ = 0;
      return;
    }
  }
}

// Compares just the beginning of the text, so "entryway" passes as "entry"; on a mismatch pos_
// stays, and another keyword can be tried.
bool ConfigParser::keyword(std::string_view word) {
  std::size_t p = pos_ + skip_blanks(rest());
  for (char c : word) {
    if (p >= line_.size() || ascii_lower(line_[p]) != ascii_lower(c)) return false;
    ++p;
  }
  pos_ = p;
  return true;
}

void ConfigParser::require(std::string_view word) {
  if (!keyword(word)) service_.fatal_error("vudisk", 147, "Invalid configuration file.");
}

std::string ConfigParser::word() {
  pos_ += skip_blanks(rest());
  char stop = ' ';
  if (pos_ < line_.size() && line_[pos_] == '"') {
    stop = '"';
    ++pos_;
  }
  // Without a closing quote or blank, find gives npos and the word runs to the end of the line.
  const std::size_t end = std::min(line_.find(stop, pos_), line_.size());
  std::string text = service_.xstrdup(std::string_view(line_).substr(pos_, end - pos_));
  pos_ = end < line_.size() ? end + 1 : end;
  return text;
}

std::uint16_t ConfigParser::number() {
  pos_ += skip_blanks(rest());
  std::uint16_t value = 0;
  while (pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '9') {
    // Wraps at 16 bits: 65537 gives 1. Without a digit the result stays 0.
    value = static_cast<std::uint16_t>(value * 10 + (line_[pos_] - '0'));
    ++pos_;
  }
  return value;
}

// "keydefs" on the current line starts a block of key definitions, put at
void ConfigParser::key_block(std::vector<KeyDef>& keys) {
  if (!keyword("keydefs")) return;
  for (;;) {
    next_line();
    if (keyword("endkeydefs")) break;
    KeyDef def;
    def.key = number();
    def.doc = word();
    // Inserting in front leaves the definitions in reverse order, the last one first.
    keys.insert(keys.begin(), std::move(def));
  }
  next_line();
}

}  // namespace lumo
