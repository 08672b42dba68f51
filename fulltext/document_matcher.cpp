/*
 * Counts a query's phrases in one document, word by word. The constructor turns each phrase into
 * numbers of distinct terms; begin() resets the state and runs the title through word(), and
 * text() feeds the walker, whose lines come back through line() and reach word() as well. A ring
 * of the latest words shows whether a phrase has just been completed. Results are to be taken
 * after end(), before the next begin() overwrites them.
 */
#include "fulltext/document_matcher.h"

#include <algorithm>

namespace fulltext {

namespace {

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

}  // namespace

DocumentMatcher::DocumentMatcher(const Query& query, bool want_line_text) : want_line_text_(want_line_text) {
  for (const auto& phrase : query.phrases()) {
    std::vector<int> ids;
    for (const auto& w : phrase) {
      auto it = std::find(terms_.begin(), terms_.end(), w);
      if (it == terms_.end()) {
        terms_.push_back(w);
        // One bit for each term length: terms of 3 and 5 characters give binary 10100.
        term_lengths_ |= std::uint64_t{1} << (w.size() - 1);
        it = terms_.end() - 1;
      }
      ids.push_back(static_cast<int>(it - terms_.begin()));
    }
    phrases_.push_back(std::move(ids));
  }
  window_size_ = std::max<std::size_t>(1, query.longest_phrase());
  window_.resize(window_size_);
}

int DocumentMatcher::term_of(std::string_view w) const {
  // A word of a length that no term has is dismissed here without comparing strings.
  if (!(term_lengths_ >> (w.size() - 1) & 1)) return -1;
  for (std::size_t i = 0; i < terms_.size(); ++i)
    if (terms_[i] == w) return static_cast<int>(i);
  return -1;
}

void DocumentMatcher::clear_window() { seen_ = 0; }

void DocumentMatcher::begin(const DocumentInfo& info) {
  info_ = info;
  walker_ = TextWalker(info.kind);
  length_ = 0;
  freq_.assign(phrases_.size(), 0);
  in_title_.assign(phrases_.size(), false);
  hit_line_.reset();
  recent_lines_.clear();
  stop_ = false;
  clear_window();
  for_each_word(info.title, TextKind::Plain, [this](std::string_view w) { word(w, 0, true); });
  title_words_ = length_;
  title_hit_ = !phrases_.empty() && std::all_of(in_title_.begin(), in_title_.end(), [](bool b) { return b; });
  // Restarting the count keeps a phrase from joining the title's last word to the text's first,
  // since word() needs seen_ to reach the phrase's length before it looks back.
  clear_window();
}

bool DocumentMatcher::text(std::span<const std::uint8_t> piece) {
  if (stop_) return false;
  return walker_.feed(piece, *this) && !stop_;
}

void DocumentMatcher::end() {
  if (!stop_) walker_.finish(*this);
}

bool DocumentMatcher::matches_all() const {
  return !phrases_.empty() && std::all_of(freq_.begin(), freq_.end(), [](std::uint32_t f) { return f > 0; });
}

void DocumentMatcher::line(std::uint32_t number, std::string_view shown) {
  if (stop_) return;
  if (want_line_text_) {
    // A phrase that begins on an earlier line needs that line's text.
    if (!recent_lines_.empty() && recent_lines_.back().first == number) {
      recent_lines_.back().second += shown;
    } else {
      if (recent_lines_.size() == window_size_) recent_lines_.erase(recent_lines_.begin());
      recent_lines_.emplace_back(number, std::string(shown));
    }
  }
  for_each_word(shown, info_.kind, [this, number](std::string_view w) { word(w, number, false); });
}

void DocumentMatcher::word(std::string_view w, std::uint32_t line_number, bool in_title) {
  if (stop_) return;
  ++length_;
  const int term = term_of(w);
  window_[seen_ % window_size_] = {term, line_number};
  ++seen_;
  if (term < 0) return;
  for (std::size_t p = 0; p < phrases_.size(); ++p) {
    const auto& ids = phrases_[p];
    const std::size_t k = ids.size();
    // With k = 3 and a ring of 3, seen_ is 5 after the fifth word: the phrase's words sit at
    // places 2, 0 and 1, the last being the word just written. That one is compared first, which
    // rules out a phrase cheaply.
    if (seen_ < k || ids.back() != term) continue;
    bool whole = true;
    for (std::size_t i = 0; i + 1 < k && whole; ++i) whole = window_[(seen_ - k + i) % window_size_].term == ids[i];
    if (!whole) continue;
    ++freq_[p];
    if (in_title) {
      in_title_[p] = true;
    } else if (!hit_line_) {
      const std::uint32_t start_line = window_[(seen_ - k) % window_size_].line;
      HitLine hit{start_line, {}};
      if (want_line_text_) {
        for (const auto& [n, text] : recent_lines_)
          if (n == start_line) hit.text = trimmed(text);
        // Later words are ignored, so with want_line_text the length and the frequencies cover the
        // document only up to this hit.
        stop_ = true;
      }
      hit_line_ = std::move(hit);
    }
  }
}

}  // namespace fulltext
