#include "fulltext/text_walker.h"

namespace fulltext {

bool TextWalker::feed(std::span<const std::uint8_t> piece, LineSink& sink) {
  for (const std::uint8_t b : piece) {
    if (state_ == State::Ended) return false;
    put(b, sink);
  }
  return state_ != State::Ended;
}

void TextWalker::finish(LineSink& sink) {
  if (state_ != State::Ended && any_bytes_) end_line(sink);
  state_ = State::Ended;
}

void TextWalker::put(std::uint8_t b, LineSink& sink) {
  if (b == '\n') {
    end_line(sink);
    return;
  }
  any_bytes_ = true;
  switch (state_) {
    case State::LineStart:
      if (kind_ == TextKind::Contents && line_ == 0) {
        state_ = State::Hidden;  // the header line of a contents list
      } else if (b == '.' || b == '/') {
        lead_ = b;
        state_ = State::AfterLead;
      } else {
        state_ = State::Shown;
        shown_byte(b, sink);
      }
      return;
    case State::AfterLead:
      if (lead_ == '.' && b == 'F') {
        state_ = State::Hidden;  // a format line
      } else if (b == 'Q' || b == 'q') {
        state_ = State::Ended;
      } else {
        state_ = State::Shown;
        shown_byte(lead_, sink);
        if (state_ == State::Shown) shown_byte(b, sink);
      }
      return;
    case State::Shown:
      shown_byte(b, sink);
      return;
    case State::Escape:
      state_ = State::Shown;
      if (cursor_ >= kSegment) flush(sink);
      if (cursor_ < cells_.size())
        cells_[cursor_] = static_cast<char>(b);
      else
        cells_.push_back(static_cast<char>(b));
      ++cursor_;
      return;
    case State::Hidden:
    case State::Ended:
      return;
  }
}

void TextWalker::shown_byte(std::uint8_t b, LineSink& sink) {
  char cell = static_cast<char>(b);
  switch (b) {
    case 0x00:
    case '\r':
    case 0x14:
    case 0x1F:
      state_ = State::Hidden;
      return;
    case '|':
      if (kind_ == TextKind::Contents) {
        state_ = State::Hidden;
        return;
      }
      break;
    case 0x08:
      if (cursor_ > 0) cells_[--cursor_] = ' ';
      return;
    case '\\':
      state_ = State::Escape;
      return;
    case 0x1E:
    case 0xFA:
    case '[':
    case ']':
      cell = ' ';
      break;
    default:
      break;
  }
  if (cursor_ >= kSegment) flush(sink);
  if (cursor_ < cells_.size())
    cells_[cursor_] = cell;
  else
    cells_.push_back(cell);
  ++cursor_;
}

void TextWalker::flush(LineSink& sink) {
  if (!cells_.empty()) sink.line(line_, cells_);
  cells_.clear();
  cursor_ = 0;
}

void TextWalker::end_line(LineSink& sink) {
  if (state_ == State::Ended) return;
  if (state_ == State::AfterLead) cells_.assign(1, static_cast<char>(lead_));  // a line of "." alone
  flush(sink);
  ++line_;
  any_bytes_ = false;
  state_ = State::LineStart;
}

}  // namespace fulltext
