// The search behind F7: the pattern typed, then a search of the current
// document. An index builds the Search Buffer (the in-memory document) of
// the lines that lead to hits; any other document gives the next line that
// holds the pattern. Showing what was found is the commands' part.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/library/library.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/search/scan_ahead.h"
#include "reader/service/docid.h"
#include "reader/service/service.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

class Search {
 public:
  Search(Document& document, BufferPool& pool, Library& library, Screen& screen, Video& video, Keyboard& keyboard,
         Service& service)
      : document_(document),
        pool_(pool),
        library_(library),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        service_(service) {}

  enum class Outcome {
    nothing,      // cancelled, no pattern, or not found: the message line says so
    index_built,  // the Search Buffer holds the hits of the index
    line_found,   // found_line() holds the pattern at found_column()
  };
  // Asks for the pattern on the message line and searches the current document.
  Outcome ask_and_search();
  TextPos found_line() const { return found_line_; }
  int found_column() const { return found_column_; }
  // The length of the folded pattern found.
  int found_length() const { return found_length_; }
  // The index search filled the Search Buffer: the notice is shown again
  // after the buffer is drawn.
  bool truncated() const { return truncated_; }

  // Where the last search within the document found its pattern; every
  // change of view sets it back to 0.
  TextPos search_pos() const { return search_pos_; }
  void set_search_pos(TextPos p) { search_pos_ = p; }
  const std::string& search_pattern() const { return search_pattern_; }

  // The column of the first hit of the folded pattern in the line, -1 when none.
  int line_match_column(std::string_view folded_pattern, TextPos line);

  // How the document search reads ahead on several cores (tests make it
  // start early, on small documents).
  void set_scan_tuning(const ScanAhead::Tuning& tuning) { scan_tuning_ = tuning; }
  const ScanAhead::Tuning& scan_tuning() const { return scan_tuning_; }

  // The docid of the Search Buffer: kind '3', the rest 0.
  static DocId search_buffer_id();

 private:
  static constexpr std::size_t kPatternMax = 64;

  // Reads a new pattern after its first key; false when cancelled.
  bool read_pattern(KeyCode first_key);
  int run_search(std::string_view folded_pattern);
  int index_search(std::string_view folded_pattern);
  // The next line after search_pos that holds the pattern, into found_line_.
  int doc_search(std::string_view folded_pattern);

  Document& document_;
  BufferPool& pool_;
  Library& library_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Service& service_;
  std::string search_pattern_;  // as typed, at most 64 characters
  TextPos search_pos_ = 0;
  bool truncated_ = false;       // the last index search filled the Search Buffer
  bool header_refused_ = false;  // the index's header leaves no room for an outline
  TextPos found_line_ = 0;
  int found_column_ = -1;
  int found_length_ = 0;
  ScanAhead::Tuning scan_tuning_;
};

}  // namespace lumo
