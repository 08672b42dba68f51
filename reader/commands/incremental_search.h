// "/": the incremental search of the current document. A prompt on the
// message line; with each key typed the window moves to the first match at
// or after the line where the search began, every match shown is marked,
// and the message line counts them ("match 3 of 41"). In the prompt and
// afterwards Ctrl-N and Ctrl-P step to the next and previous match,
// wrapping at the ends; Ctrl-R switches between a literal pattern and a
// regular expression; Enter keeps the window at the match, Esc puts back
// the view the search began in. In an index or a list the line cursor
// follows the match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/library/library.h"
#include "reader/search/line_matcher.h"
#include "reader/search/scan_ahead.h"
#include "reader/text/buffer_pool.h"
#include "reader/service/docid.h"
#include "reader/text/document.h"
#include "reader/text/text_position.h"

namespace lumo {

class Viewer;

class IncrementalSearch {
 public:
  static constexpr std::size_t kPatternMax = 46;  // the prompt, the pattern and a count fit the message line
  // The matches kept of one pattern (12 MiB); the count says "+" beyond.
  static constexpr std::size_t kMatchesMax = std::size_t{1} << 20;

  IncrementalSearch(Document& document, BufferPool& pool, Library& library, Screen& screen, Video& video,
                    Keyboard& keyboard, Viewer& viewer, Pc& pc)
      : document_(document),
        pool_(pool),
        library_(library),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        viewer_(viewer),
        pc_(pc) {}

  void prompt();          // "/"
  void next_match();      // Ctrl-N
  void previous_match();  // Ctrl-P

  // How a literal's walk reads ahead on several cores (tests make it start early).
  void set_scan_tuning(const ScanAhead::Tuning& tuning) { scan_tuning_ = tuning; }

  // The last pattern entered with Enter, and whether it is a regular expression.
  const std::string& pattern() const { return pattern_; }
  bool regex() const { return regex_; }

 private:
  struct Found {
    TextPos line = 0;
    LineMatch match{};
  };
  // What the window shows and where its cursor is, to go back to.
  struct View {
    VideoMemory video{};
    Window window{};
    TextPos first_shown = 0, last_shown = 0, body_top = 0;
    TextPos select_pos = 0;
    std::int16_t select_offset = -1;
  };
  enum class Wrap { none, to_top, to_end };

  // The view now, without the marks of an earlier search.
  View capture_view();
  void restore_view(const View& v);
  // The matcher for the pattern; false (and found_ empty) when it is bad.
  bool compile(std::string_view pattern, bool regex);
  // Every match of the current document into found_.
  void collect();
  // The matches of the lines from `from` up to `to` (0: the end) added to found_.
  void collect_lines(TextPos from, TextPos to);
  // The first line from `from` on that holds a match; 0 when none.
  TextPos first_match_line(TextPos from);
  // Every match into found_, the first at or after the line the view
  // `start` began with shown as soon as it is found, before the others are
  // counted.
  void collect_showing_first(const View& start, std::string_view typed, bool regex);
  // The same over only the lines of `before`, a pattern's matches that this one extends.
  void collect_within(const std::vector<Found>& before);
  // Adds a match unless kMatchesMax are kept already (capped_ then).
  void keep(const Found& f);
  // From the view given: the window on found_[index], the matches shown marked.
  void show(const View& base, std::size_t index);
  bool is_shown(TextPos line) const;
  void mark_shown_matches();
  // "match 3 of 41", with the wrap said.
  std::string count_text(Wrap wrap) const;
  void step(bool forward);
  // The prompt line: "/pattern" and a status after it, the cursor after the pattern.
  void show_prompt(std::string_view typed, bool regex, std::string_view status);
  // A message shown as it stands, at most the width before the hint.
  void show_raw(std::string line);

  Document& document_;
  BufferPool& pool_;
  Library& library_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Viewer& viewer_;
  Pc& pc_;
  std::string pattern_;
  bool regex_ = false;
  LineMatcher matcher_;
  std::vector<Found> found_;
  bool capped_ = false;  // more matches than found_ holds
  std::size_t current_ = 0;
  // The match shown last, and the screen before its marks, to take them away.
  std::optional<Found> last_shown_;
  DocId last_doc_{};
  std::optional<VideoMemory> unmarked_;
  ScanAhead::Tuning scan_tuning_;
};

}  // namespace lumo
