// Matches one document against a query, as the index would: the title and
// the text are two columns of words; a phrase occurs where its words stand
// one after the other within a column (across lines of the text). For each
// phrase it counts the occurrences in both columns together, and it counts
// the document's words, which is what BM25 needs; it also finds the first
// line of the text where a phrase occurrence begins.
//
//   DocumentMatcher m(query, /*want_line_text=*/true);
//   m.begin(info); while (m.text(piece)) ...; m.end();
//   m.matches_all(); m.frequencies(); m.length(); m.hit_line();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fulltext/document_source.h"
#include "fulltext/query.h"
#include "fulltext/text_walker.h"

namespace fulltext {

class DocumentMatcher : public DocumentSink, private LineSink {
 public:
  struct HitLine {
    std::uint32_t number = 0;  // LFs before it in the text
    std::string text{};        // its shown cells, blanks at both ends cut (only with want_line_text)
  };

  // With want_line_text the matcher keeps the text of the first hit's line
  // and stops reading a document there (text() returns false).
  DocumentMatcher(const Query& query, bool want_line_text);

  void begin(const DocumentInfo& info) override;
  bool text(std::span<const std::uint8_t> piece) override;
  void end() override;

  const DocumentInfo& info() const { return info_; }
  std::uint32_t length() const { return length_; }  // words in the title and the text
  const std::vector<std::uint32_t>& frequencies() const { return freq_; }
  bool matches_all() const;  // every phrase occurs
  bool title_hit() const { return title_hit_; }  // every phrase occurs in the title
  std::uint32_t title_words() const { return title_words_; }
  const std::optional<HitLine>& hit_line() const { return hit_line_; }

 private:
  struct Seen {
    int term = -1;
    std::uint32_t line = 0;
  };

  void line(std::uint32_t number, std::string_view shown) override;
  void word(std::string_view w, std::uint32_t line_number, bool in_title);
  int term_of(std::string_view w) const;
  void clear_window();

  std::vector<std::string> terms_;              // the query's distinct words
  std::uint64_t term_lengths_ = 0;              // bit n-1 set: some term has n characters
  std::vector<std::vector<int>> phrases_;       // each phrase as term numbers
  std::size_t window_size_ = 1;                 // the longest phrase
  bool want_line_text_ = false;

  DocumentInfo info_{};
  TextWalker walker_{TextKind::Document};
  std::vector<Seen> window_;                    // the last words, a ring
  std::size_t seen_ = 0;                        // words put into the ring in this column
  std::uint32_t length_ = 0;
  std::vector<std::uint32_t> freq_;
  std::vector<bool> in_title_;
  bool title_hit_ = false;
  std::uint32_t title_words_ = 0;
  std::optional<HitLine> hit_line_;
  std::vector<std::pair<std::uint32_t, std::string>> recent_lines_;  // with want_line_text
  bool stop_ = false;
};

}  // namespace fulltext
