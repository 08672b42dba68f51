// From a document's bytes to the text a reader sees, line by line. The
// walker is fed the text in pieces of any size and hands on each line's
// shown cells, exactly as the screen writer would show them:
//
//   ".F..."            format line: never shown, skipped
//   ".Q" "/q" ...      end line: the text ends before it
//   [Title]            brackets are highlight marks, shown as blanks
//   \x                 the next byte is shown itself
//   0x08               erases the cell before it
//   0x1E, 0xFA         shown as blanks (0x1E starts an index line)
//   NUL CR 0x14 0x1F   end the shown part: what follows (an index or list
//                      line's target "471,12") is hidden up to the LF
//   "|"                in a contents list, ends the shown part (the file
//                      name after it is hidden); its first line is its header
//
// A line is numbered by the LFs before it, counted from the text's first byte.
// A line longer than kSegment cells is handed on in segments of that size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fulltext/document_source.h"

namespace fulltext {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::uint32_t number, std::string_view shown) = 0;
};

class TextWalker {
 public:
  static constexpr std::size_t kSegment = 4096;

  explicit TextWalker(TextKind kind) : kind_(kind) { cells_.reserve(256); }

  // False once the text has ended (an end line): later bytes are not shown.
  bool feed(std::span<const std::uint8_t> piece, LineSink& sink);
  // Hands on the last line when the text does not end in an LF.
  void finish(LineSink& sink);

 private:
  enum class State : std::uint8_t { LineStart, AfterLead, Shown, Escape, Hidden, Ended };

  void put(std::uint8_t b, LineSink& sink);
  void shown_byte(std::uint8_t b, LineSink& sink);
  void end_line(LineSink& sink);
  void flush(LineSink& sink);

  TextKind kind_;
  State state_ = State::LineStart;
  std::uint8_t lead_ = 0;  // the "." or "/" a line began with, until the next byte tells
  std::uint32_t line_ = 0;
  std::string cells_;
  std::size_t cursor_ = 0;  // where the next cell is written (0x08 moves it back)
  bool any_bytes_ = false;  // the current line has bytes
};

// Calls f(folded_word) for each word of shown text: a run of characters that
// fold to letters or digits (fold_table.h), folded, at most kMaxWord of them
// (the rest of a longer run is dropped). In documents of volumes a link mark
// ("<A>", "<12>") is not a word.
inline constexpr std::size_t kMaxWord = 64;

template <class F>
void for_each_word(std::string_view shown, TextKind kind, F&& f);

// The same, with where each word stands: f(folded_word, first, end), the
// cells [first, end) of `shown` (end - first can exceed the word's 64).
template <class F>
void for_each_word_at(std::string_view shown, TextKind kind, F&& f);

}  // namespace fulltext

#include "fulltext/text_walker_words.h"
