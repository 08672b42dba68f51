/*
 * Turns text bytes into shown cells with a state machine that lives on between pieces, so a line
 * or an escape may be split anywhere. feed copies runs of ordinary bytes straight into the cells
 * and passes the rest to put, which acts by state; shown_byte writes a cell or changes the state,
 * and flush hands the cells to the sink. finish must follow the last piece, since a last line
 * without an LF is held until then.
 */
#include "fulltext/text_walker.h"

#include <array>

namespace fulltext {

namespace {

// Bytes the screen writer shows as they are, in every kind of text (a
// contents list's bar is taken care of apart).
constexpr std::array<bool, 256> make_plain_bytes() {
  std::array<bool, 256> t{};
  t.fill(true);
  // A byte that put or shown_byte treats specially within shown text must be listed here, or the
  // fast run in feed would copy it as it is.
  for (const int b : {0x00, 0x0A, 0x0D, 0x14, 0x1F, 0x08, 0x5C, 0x1E, 0xFA, 0x5B, 0x5D, 0x7C}) t[b] = false;
  return t;
}
constexpr std::array<bool, 256> kPlainBytes = make_plain_bytes();

}  // namespace

bool TextWalker::feed(std::span<const std::uint8_t> piece, LineSink& sink) {
  const std::uint8_t* p = piece.data();
  const std::uint8_t* const end = p + piece.size();
  while (p < end) {
    if (state_ == State::Ended) return false;
    if (state_ == State::Shown && cursor_ == cells_.size() && kPlainBytes[*p]) {
      // A run of bytes shown as they are, appended at once.
      const std::uint8_t* run = p;
      // In a full segment room is 0, so the byte falls through to put, and shown_byte flushes
      // before writing it.
      const std::size_t room = kSegment > cursor_ ? kSegment - cursor_ : 0;
      while (run < end && static_cast<std::size_t>(run - p) < room && kPlainBytes[*run]) ++run;
      if (run > p) {
        cells_.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
        cursor_ = cells_.size();
        any_bytes_ = true;
        p = run;
        continue;
      }
    }
    put(*p++, sink);
  }
  return state_ != State::Ended;
}

void TextWalker::finish(LineSink& sink) {
  if (state_ != State::Ended && any_bytes_) end_line(sink);
  state_ = State::Ended;
}

void TextWalker::put(std::uint8_t b, LineSink& sink) {
  // Tested before the state, so a backslash cannot escape an LF.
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
      // "ab", 0x08, "c" gives "ac": b becomes a blank, then c overwrites it. With nothing after
      // it, the blank stays in the line.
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
  // Flushing waits for the next cell: a line of 4096 cells goes out once, one of 5000 as 4096 and
  // 904 under the same number.
  if (cursor_ >= kSegment) flush(sink);
  if (cursor_ < cells_.size())
    cells_[cursor_] = cell;
  else
    cells_.push_back(cell);
  ++cursor_;
}

void TextWalker::flush(LineSink& sink) {
  // The sink gets a view into cells_, which is cleared next, so it must copy what it keeps. Lines
  // without cells are not handed on.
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
