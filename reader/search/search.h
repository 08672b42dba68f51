// The two find commands: F7 searches the current document (an index builds
// the Search Buffer, any other document moves to the next line that holds
// the pattern) and Shift-F7 shows the Search Buffer again.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "reader/service/docid.h"
#include "reader/text/text_position.h"

namespace lumo {

struct Reader;

class Search {
 public:
  explicit Search(Reader& r) : r_(r) {}

  void search_command();      // F7
  void show_search_buffer();  // Shift-F7

  // Where the last search within the document found its pattern; every
  // change of view sets it back to 0.
  TextPos search_pos() const { return search_pos_; }
  void set_search_pos(TextPos p) { search_pos_ = p; }
  const std::string& search_pattern() const { return search_pattern_; }

  // The column of the first hit of the folded pattern in the line, -1 when none.
  int line_match_column(std::string_view folded_pattern, TextPos line);

  // The docid of the Search Buffer: kind '3', the rest 0.
  static DocId search_buffer_id();

 private:
  static constexpr std::size_t kPatternMax = 64;

  void ask_pattern();
  // Reads a new pattern after its first key; false when cancelled.
  bool read_pattern(KeyCode first_key);
  int run_search(std::string_view folded_pattern);
  int index_search(std::string_view folded_pattern);
  int doc_search(std::string_view folded_pattern);

  Reader& r_;
  std::string search_pattern_;  // as typed, at most 64 characters
  TextPos search_pos_ = 0;
  bool truncated_ = false;       // the last index search filled the Search Buffer
  bool header_refused_ = false;  // the index's header leaves no room for an outline
};

}  // namespace lumo
