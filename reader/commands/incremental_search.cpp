#include "reader/commands/incremental_search.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "reader/commands/viewer.h"
#include "reader/search/chunk_skipper.h"

namespace lumo {

namespace {

constexpr std::size_t kWindowBytes = kMessageRow * kScreenCols * 2;  // rows 0-23: the document window
constexpr std::size_t kMessageWidth = 55;                            // columns 1-55, before the hint

// The keys that change the pattern in the prompt.
bool is_edit(KeyCode key) {
  return key == key::CtrlR || key == key::Backspace || (key >= 0x20 && key < key::FirstExtended);
}

bool before(const TextPos line_a, int col_a, const TextPos line_b, int col_b) {
  return line_a != line_b ? line_a < line_b : col_a < col_b;
}

}  // namespace

IncrementalSearch::View IncrementalSearch::capture_view() {
  // The marks of the last search go, if the window still shows what it showed then.
  if (unmarked_ && last_doc_ == document_.ref()) {
    VideoMemory& video = pc_.video();
    bool same = true;
    for (std::size_t i = 0; i < kWindowBytes && same; i += 2) same = video[i] == (*unmarked_)[i];
    if (same) std::memcpy(video.data(), unmarked_->data(), kWindowBytes);
  }
  unmarked_.reset();
  return {pc_.video(),           screen_.window(),        screen_.win_first_shown(), screen_.win_last_shown(),
          screen_.win_body_top(), viewer_.select_pos(), viewer_.select_offset()};
}

void IncrementalSearch::restore_view(const View& v) {
  unmarked_.reset();
  std::memcpy(pc_.video().data(), v.video.data(), kWindowBytes);
  screen_.set_window(v.window);
  screen_.set_shown(v.first_shown, v.last_shown, v.body_top);
  viewer_.set_select_pos(v.select_pos);
  viewer_.set_select_offset(v.select_offset);
  // The link cursor's columns are worked out again; its cells are marked already.
  if (document_.is_menu() && v.select_pos != 0) viewer_.select_link(v.select_pos, v.select_offset);
  document_.pos_ptr(v.select_pos);
}

bool IncrementalSearch::compile(std::string_view pattern, bool regex) {
  found_.clear();
  return matcher_.set(pattern, regex);
}

void IncrementalSearch::collect() {
  found_.clear();
  capped_ = false;
  collect_lines(document_.next_line(0), 0);
}

void IncrementalSearch::collect_lines(TextPos from, TextPos to) {
  if (matcher_.empty()) return;
  std::vector<LineMatch> in_line;
  // A literal's walk passes over the chunks that cannot hold it unread.
  ChunkSkipper skipper(document_, pool_, library_, matcher_.literal(), ScanAhead::Compare::shown_text,
                       LineMatcher::compared_table(), scan_tuning_);
  for (TextPos p = from; p != 0 && (to == 0 || p < to) && !capped_; p = skipper.next(p)) {
    in_line.clear();
    matcher_.find(document_.line_at(p), in_line);
    for (const LineMatch& m : in_line) keep({p, m});
  }
}

TextPos IncrementalSearch::first_match_line(TextPos from) {
  if (matcher_.empty()) return 0;
  std::vector<LineMatch> in_line;
  ChunkSkipper skipper(document_, pool_, library_, matcher_.literal(), ScanAhead::Compare::shown_text,
                       LineMatcher::compared_table(), scan_tuning_);
  for (TextPos p = from; p != 0; p = skipper.next(p)) {
    in_line.clear();
    matcher_.find(document_.line_at(p), in_line);
    if (!in_line.empty()) return p;
  }
  return 0;
}

void IncrementalSearch::collect_showing_first(const View& start, std::string_view typed, bool regex) {
  found_.clear();
  capped_ = false;
  const TextPos top = document_.next_line(0);
  const TextPos start_line = start.first_shown != 0 ? start.first_shown : top;
  const TextPos first = first_match_line(start_line);
  if (first == 0) {  // none from there on: the first match, if any, is above
    collect_lines(top, start_line);
    return;
  }
  // The match is shown at once, the count once every match is known; the
  // lines between start_line and `first` hold none.
  collect_lines(first, document_.next_line(first));
  show(start, 0);
  show_prompt(typed, regex, "");
  pc_.present();
  std::vector<Found> after;
  after.swap(found_);
  collect_lines(top, start_line);
  for (const Found& f : after) keep(f);
  collect_lines(document_.next_line(first), 0);
}

void IncrementalSearch::keep(const Found& f) {
  // A pattern such as "e" in a huge document: the matches kept stay within bounds.
  if (found_.size() == kMatchesMax) {
    capped_ = true;
    return;
  }
  found_.push_back(f);
}

void IncrementalSearch::collect_within(const std::vector<Found>& before) {
  found_.clear();
  capped_ = false;
  std::vector<LineMatch> in_line;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i > 0 && before[i].line == before[i - 1].line) continue;
    in_line.clear();
    matcher_.find(document_.line_at(before[i].line), in_line);
    for (const LineMatch& m : in_line) keep({before[i].line, m});
  }
}

bool IncrementalSearch::is_shown(TextPos line) const {
  if (line >= screen_.win_first_shown() && line <= screen_.win_last_shown()) return true;
  // The fixed header rows show the document's first lines.
  TextPos h = document_.next_line(0);
  for (int r = 0; r < screen_.window().header_rows && h != 0; ++r, h = document_.next_line(h))
    if (h == line) return true;
  return false;
}

void IncrementalSearch::show(const View& base, std::size_t index) {
  restore_view(base);
  current_ = index;
  const Found& f = found_[index];
  const bool lines = document_.is_index_or_list();
  if (!is_shown(f.line)) {
    for (TextPos t = viewer_.centre_top(f.line); t != 0 && screen_.win_rows_left() != 0; t = document_.next_line(t))
      screen_.show_line(t);
    viewer_.set_select_pos(0);
    if (!lines) viewer_.select_first(0);  // a link cursor on the new window
  } else if (lines) {
    viewer_.fill_window(screen_.win_first_shown());  // the line cursor moves: the old one goes
  }
  if (lines) viewer_.select_first(document_.prev_line(f.line));
  unmarked_ = pc_.video();
  last_doc_ = document_.ref();
  last_shown_ = f;
  mark_shown_matches();
  document_.pos_ptr(viewer_.select_pos());
}

void IncrementalSearch::mark_shown_matches() {
  const int header_rows = screen_.window().header_rows;
  const auto mark_line = [&](TextPos line, int row) {
    const auto first = std::lower_bound(found_.begin(), found_.end(), line,
                                        [](const Found& f, TextPos l) { return f.line < l; });
    for (auto it = first; it != found_.end() && it->line == line; ++it) {
      const int col = it->match.column;
      if (col >= kScreenCols) break;
      screen_.highlight_cells(row, col, row, std::min(col + it->match.length - 1, kScreenCols - 1));
    }
  };
  TextPos h = document_.next_line(0);
  for (int r = 0; r < header_rows && h != 0; ++r, h = document_.next_line(h)) mark_line(h, r - header_rows);
  int row = 0;
  for (TextPos t = screen_.win_first_shown(); t != 0 && t <= screen_.win_last_shown(); t = document_.next_line(t))
    mark_line(t, row++);
}

std::string IncrementalSearch::count_text(Wrap wrap) const {
  std::string text = "match " + std::to_string(current_ + 1) + " of " + std::to_string(found_.size()) + (capped_ ? "+" : "");
  if (wrap == Wrap::to_top) text += ", wrapped to the top";
  if (wrap == Wrap::to_end) text += ", wrapped to the end";
  return text;
}

void IncrementalSearch::show_prompt(std::string_view typed, bool regex, std::string_view status) {
  std::string line = regex ? "Regex /" : "/";
  line += typed;
  const std::size_t cursor = line.size();
  if (!status.empty()) {
    line += "  ";
    line += status;
  }
  show_raw(line);
  video_.set_cursor(kMessageRow, 1 + static_cast<int>(cursor));
}

void IncrementalSearch::show_raw(std::string line) {
  // A blank clears the line; the text is then written cell by cell, so
  // that "[" and "]" of a pattern show as typed, not as highlight marks.
  screen_.show_message(" ");
  if (line.size() > kMessageWidth) line.resize(kMessageWidth);
  video_.write_text(kMessageRow, 1, text_bytes(line), ATTR_NORMAL);
  video_.set_cursor(kMessageRow, 1 + static_cast<int>(line.size()));
}

void IncrementalSearch::prompt() {
  const View start = capture_view();
  const TextPos start_line = start.first_shown;
  std::string typed;
  bool regex = false;
  std::string status;
  std::string searched;  // the literal whose matches found_ holds, "" when none

  // Searches again for what is typed, from where the search began.
  const auto update = [&] {
    restore_view(start);
    status.clear();
    // A literal typed on can only match on the lines where it matched before.
    std::vector<Found> before;
    if (!regex && !capped_ && !searched.empty() && typed.starts_with(searched)) before.swap(found_);
    const bool narrow = !before.empty();
    searched.clear();
    if (!compile(typed, regex)) {
      status = matcher_.error();
    } else if (!typed.empty()) {
      if (narrow)
        collect_within(before);
      else
        collect_showing_first(start, typed, regex);
      if (!regex) searched = typed;
      if (found_.empty()) {
        status = "Not found.";
      } else {
        const auto at = std::find_if(found_.begin(), found_.end(), [&](const Found& f) { return f.line >= start_line; });
        show(start, at == found_.end() ? 0 : static_cast<std::size_t>(at - found_.begin()));
        status = count_text(Wrap::none);
      }
    }
    show_prompt(typed, regex, status);
  };

  show_prompt(typed, regex, status);
  // Keys typed ahead (a pasted pattern) are taken before the search runs
  // again: only the text typed last is searched, before any key that shows
  // or uses what it finds.
  bool stale = false;
  for (;;) {
    const KeyCode key = keyboard_.get_key();
    if (stale && key != key::Esc && !is_edit(key)) {
      update();
      stale = false;
    }
    if (key == key::Esc) {
      restore_view(start);
      screen_.show_message("Search cancelled.");
      return;
    }
    if (key == key::Enter) {
      if (typed.empty()) {  // Enter alone: the next match of the last pattern
        restore_view(start);
        step(true);
        return;
      }
      pattern_ = typed;
      regex_ = regex;
      if (found_.empty()) {
        restore_view(start);
        show_raw(matcher_.error().empty() ? std::string("Not found.") : "Bad regular expression: " + matcher_.error());
      } else {
        screen_.show_message(count_text(Wrap::none));
      }
      return;
    }
    if (key == key::CtrlN || key == key::CtrlP) {
      if (found_.empty()) continue;
      const bool forward = key == key::CtrlN;
      Wrap wrap = Wrap::none;
      std::size_t i = current_;
      if (forward) {
        i = i + 1 < found_.size() ? i + 1 : (wrap = Wrap::to_top, 0);
      } else {
        i = i > 0 ? i - 1 : (wrap = Wrap::to_end, found_.size() - 1);
      }
      show(start, i);
      show_prompt(typed, regex, count_text(wrap));
      continue;
    }
    if (key == key::CtrlR) {
      regex = !regex;
    } else if (key == key::Backspace) {
      if (typed.empty()) continue;
      typed.pop_back();
    } else if (key >= 0x20 && key < key::FirstExtended && typed.size() < kPatternMax) {
      typed += static_cast<char>(key);
    } else {
      continue;
    }
    stale = pc_.key_waiting();
    if (!stale) update();
  }
}

void IncrementalSearch::next_match() { step(true); }
void IncrementalSearch::previous_match() { step(false); }

void IncrementalSearch::step(bool forward) {
  if (pattern_.empty()) {
    screen_.show_message("No search pattern specified.");
    return;
  }
  const View base = capture_view();
  if (!compile(pattern_, regex_)) {
    show_raw("Bad regular expression: " + matcher_.error());
    return;
  }
  collect();
  if (found_.empty()) {
    screen_.show_message("Not found.");
    return;
  }
  // From the match shown last while the window still shows it, else from the window.
  std::optional<Found> from;
  if (last_shown_ && last_doc_ == document_.ref() && is_shown(last_shown_->line)) from = last_shown_;
  std::size_t i = 0;
  Wrap wrap = Wrap::none;
  if (forward) {
    const auto after = [&](const Found& f) {
      return from ? before(from->line, from->match.column, f.line, f.match.column) : f.line >= base.first_shown;
    };
    const auto it = std::find_if(found_.begin(), found_.end(), after);
    if (it == found_.end()) wrap = Wrap::to_top;
    i = it == found_.end() ? 0 : static_cast<std::size_t>(it - found_.begin());
  } else {
    const auto earlier = [&](const Found& f) {
      return from ? before(f.line, f.match.column, from->line, from->match.column) : f.line < base.first_shown;
    };
    const auto it = std::find_if(found_.rbegin(), found_.rend(), earlier);
    if (it == found_.rend()) wrap = Wrap::to_end;
    i = it == found_.rend() ? found_.size() - 1 : static_cast<std::size_t>(found_.rend() - it - 1);
  }
  show(base, i);
  screen_.show_message(count_text(wrap));
}

}  // namespace lumo
