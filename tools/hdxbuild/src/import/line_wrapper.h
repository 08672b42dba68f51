// Filling and wrapping text at 78 columns, the width of the document window
// (80 columns less the frame). Text comes in pieces of one style (plain or
// highlighted, perhaps after a link mark); words are broken at blanks only,
// and a run of highlighted words shares one pair of brackets on a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/cp437_fold.h"

namespace hdx {

inline constexpr std::size_t kWrapWidth = 78;

class LineWrapper {
 public:
  // `first` and `rest`: the markup put before the first and every further line.
  LineWrapper(FoldCounts& counts, std::string first = "", std::string rest = "", std::size_t width = kWrapWidth);

  // Text of one style; blanks (and line feeds) between words may break.
  void text(std::string_view utf8, bool highlight = false);
  // Markup that sticks to the word after it (a link mark's placeholder).
  void glue(std::string markup);
  // Ends the current line here.
  void line_break();
  // The lines so far (the current one ended).
  std::vector<std::string> finish();

 private:
  struct Atom {
    std::string markup;  // escaped text, or a placeholder
    bool highlight = false;
    bool space_before = false;
  };
  std::string render(const std::vector<Atom>& atoms) const;
  void end_word();
  void flush();

  FoldCounts& counts_;
  std::string first_, rest_;
  std::size_t width_;
  std::vector<Atom> line_;  // atoms of the line being filled
  std::vector<Atom> word_;  // atoms of the word being read
  bool space_pending_ = false;
  std::vector<std::string> lines_;
};

// One line of markup broken at blanks into lines of at most `width` shown
// columns; further lines keep the line's indentation.
std::vector<std::string> wrap_line(const std::string& markup, std::size_t width = kWrapWidth);

}  // namespace hdx
