/*
 * Collects styled pieces as atoms of the current word, moves whole words onto the current line,
 * and turns the line into markup when the next word no longer fits. Pieces that arrive without a
 * blank between them join into one word, so a link mark or a change of style never opens a place
 * to break. wrap_line is separate: it breaks finished markup and keeps no state.
 */
#include "import/line_wrapper.h"

#include "import/text_markup.h"

namespace hdx {

LineWrapper::LineWrapper(FoldCounts& counts, std::string first, std::string rest, std::size_t width)
    : counts_(counts), first_(std::move(first)), rest_(std::move(rest)), width_(width) {}

void LineWrapper::text(std::string_view utf8, bool highlight) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    if (utf8[i] == ' ' || utf8[i] == '\n') {
      end_word();
      space_pending_ = true;
      ++i;
      continue;
    }
    const std::size_t end = utf8.find_first_of(" \n", i);
    const std::string_view run = utf8.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    const std::string markup = display_text(run, counts_);
    if (!markup.empty()) {
      // Only the first atom of a word carries the blank before it; later ones join it directly.
      word_.push_back(Atom{markup, highlight, space_pending_ && word_.empty()});
      space_pending_ = false;
    }
    i += run.size();
  }
}

void LineWrapper::glue(std::string markup) {
  word_.push_back(Atom{std::move(markup), false, space_pending_ && word_.empty()});
  space_pending_ = false;
}

// The prefix depends on whether a line has been finished yet, so this must run before the new line
// is added to lines_.
std::string LineWrapper::render(const std::vector<Atom>& atoms) const {
  std::string out = lines_.empty() ? first_ : rest_;
  bool open = false;
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const Atom& a = atoms[i];
    // The bracket closes before the blank and opens after it, so a highlighted "a b" followed by a
    // plain "c" gives "[a b] c".
    if (open && !a.highlight) {
      out += ']';
      open = false;
    }
    if (a.space_before && i > 0) out += ' ';
    if (a.highlight && !open) {
      out += '[';
      open = true;
    }
    out += a.markup;
  }
  if (open) out += ']';
  return out;
}

void LineWrapper::end_word() {
  if (word_.empty()) return;
  std::vector<Atom> candidate = line_;
  candidate.insert(candidate.end(), word_.begin(), word_.end());
  // The candidate is rendered in full, so prefix and brackets count towards the width. A word too
  // wide by itself still gets a line, as an empty line accepts any word.
  if (!line_.empty() && shown_width(render(candidate)) > width_) {
    flush();
    candidate = word_;
  }
  line_ = std::move(candidate);
  word_.clear();
}

void LineWrapper::flush() {
  lines_.push_back(render(line_));
  line_.clear();
}

void LineWrapper::line_break() {
  end_word();
  // Flushes even an empty line, so two breaks in a row leave a line holding just the prefix;
  // finish() adds no such line.
  flush();
  space_pending_ = false;
}

std::vector<std::string> LineWrapper::finish() {
  end_word();
  if (!line_.empty()) flush();
  return std::move(lines_);
}

std::vector<std::string> wrap_line(const std::string& markup, std::size_t width) {
  if (shown_width(markup) <= width) return {markup};
  // The indentation is capped at half the width, so deeply indented text still has room for words
  // on its further lines.
  const std::size_t indent = std::min(markup.find_first_not_of(' '), width / 2);
  const std::string pad(indent == std::string::npos ? 0 : indent, ' ');
  std::vector<std::string> lines;
  std::string line = markup.substr(0, pad.size());
  std::size_t at = pad.size();
  bool fresh = true;  // nothing on the line after the indentation yet
  while (at < markup.size()) {
    std::size_t end = markup.find(' ', at);
    if (end == std::string::npos) end = markup.size();
    const std::string word = markup.substr(at, end - at);
    // A second blank in a row yields an empty word here, which puts that blank back, so column
    // spacing inside a line survives.
    std::string candidate = fresh ? line + word : line + " " + word;
    if (!fresh && shown_width(candidate) > width) {
      lines.push_back(line);
      candidate = pad + word;
    }
    line = std::move(candidate);
    fresh = false;
    at = end + 1;
  }
  lines.push_back(line);
  return lines;
}

}  // namespace hdx
