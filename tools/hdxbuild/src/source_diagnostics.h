// What reading a source folder finds, gathered so that one run reports every
// error (up to a limit) instead of stopping at the first, and the text
// clean-up every source file goes through before it is parsed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/sources.h"

namespace hdx {

class SourceDiagnostics {
 public:
  // "file:line: message"; beyond the limit only counted.
  void error(std::string message);
  void warning(std::string message) { notes_.warnings.push_back(std::move(message)); }
  void mapped(std::size_t n = 1) { notes_.mapped += n; }
  void tabs(std::size_t n) { notes_.tabs += n; }

  bool failed() const { return total_ > 0; }
  // Throws SourceErrors with what was gathered, when anything was.
  void throw_if_failed() const;
  SourceNotes take_notes() { return std::move(notes_); }

 private:
  std::vector<std::string> errors_;
  std::size_t total_ = 0;
  SourceNotes notes_;
};

// The text of a source file as the parser takes it: without a byte-order
// mark, typographic punctuation and spaces that code page 437 lacks replaced
// by their plain forms (counted), and every other character the code page
// lacks, or a byte that is not UTF-8, reported at its line and column (as an
// editor counts them) and replaced by "?" so that the rest can be checked.
std::string clean_source_text(std::string_view text, const std::string& file, SourceDiagnostics& diag);

// Tabs expanded to blanks up to the next multiple of 8 columns, each
// character one column; returns how many tabs there were.
std::size_t expand_tabs(std::string& text);

}  // namespace hdx
