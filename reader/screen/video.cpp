// Screen set-up, the BIOS video services and the text writers: cells, the
// put_text markup, scrolling and attribute fills, all clipped to the 25 x 80
// cells of video memory.
#include "reader/screen/video.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumo {

namespace {
constexpr std::uint8_t kColorTextMode = 3;
constexpr std::uint8_t kGreyOnBlack = 0x07;
constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastCol = kScreenCols - 1;
constexpr std::uint8_t kBlank = ' ';
constexpr std::array<std::uint8_t, kScreenCols> kBlankRow = [] {
  std::array<std::uint8_t, kScreenCols> row{};
  row.fill(kBlank);
  return row;
}();
constexpr std::span<const std::uint8_t> kOneBlank{kBlankRow.data(), 1};
constexpr CharClassTable kFixedClasses = initial_char_classes();

bool row_on_screen(int row) { return row >= 0 && row < kScreenRows; }
}  // namespace

void Video::screen_init() {
  char_class_ = initial_char_classes();
  saved_video_mode_ = get_video_mode();
  set_video_mode(kColorTextMode);
  // An adapter that refuses mode 3 (monochrome) is used in the mode it keeps.
  if (get_video_mode() == kColorTextMode) {
    set_display_page(0);
    set_border(static_cast<std::uint8_t>(colors_.border));
  }
}

void Video::screen_restore() { set_video_mode(saved_video_mode_); }

std::uint8_t Video::get_video_mode() const { return pc_.video_mode(); }

void Video::set_video_mode(std::uint8_t mode) { pc_.set_video_mode(mode); }

void Video::set_display_page(int page) { pc_.set_display_page(page); }

void Video::set_border(std::uint8_t color) {
  if (get_video_mode() == kColorTextMode) pc_.set_border(color);
}

CursorPos Video::get_cursor() const { return {pc_.cursor_row(), pc_.cursor_col()}; }

void Video::set_cursor(int row, int col) { pc_.set_cursor(row, col); }

void Video::clear_screen() { pc_.bios_scroll(true, 0, kGreyOnBlack, 0, 0, kLastRow, kLastCol); }

void Video::clear_rows(int first, int last) {
  pc_.bios_scroll(false, 0, static_cast<std::uint8_t>(colors_.main), first, 0, last, kLastCol);
}

void Video::clear_to_eol() {
  const CursorPos at = get_cursor();
  pc_.bios_scroll(true, 0, attribute_for(at.row, ATTR_NORMAL), at.row, at.col, at.row, kLastCol);
}

void Video::fix_video_segment() {
  if (video_segment_ == 0) video_segment_ = get_video_mode() == 7 ? kMonoSegment : kColorSegment;
}

// Columns left of 0 and right of 79 are dropped, so a write never reaches
// the next row or leaves video memory.
void Video::vid_write_cells(int row, int col, std::span<const std::uint8_t> chars, std::uint8_t attr) {
  fix_video_segment();
  if (!row_on_screen(row)) return;
  auto& video = pc_.video();
  const long first = std::max<long>(col, 0);
  const long end = std::min<long>(static_cast<long>(col) + static_cast<long>(chars.size()), kScreenCols);
  for (long c = first; c < end; ++c) {
    const std::size_t at = static_cast<std::size_t>(row) * kRowBytes + static_cast<std::size_t>(c) * 2;
    video[at] = chars[static_cast<std::size_t>(c - col)];
    video[at + 1] = attr;
  }
}

void Video::vid_fill_attr(int row, int col, int count, std::uint8_t attr) {
  fix_video_segment();
  if (!row_on_screen(row) || count <= 0) return;
  auto& video = pc_.video();
  const long first = std::max<long>(col, 0);
  const long end = std::min<long>(static_cast<long>(col) + count, kScreenCols);
  for (long c = first; c < end; ++c)
    video[static_cast<std::size_t>(row) * kRowBytes + static_cast<std::size_t>(c) * 2 + 1] = attr;
}

std::uint8_t Video::attribute_for(int row, int kind) const {
  const ColorSet& colors = colors_;
  if (row > kMessageRow - 1) return static_cast<std::uint8_t>(colors.bottom_line);
  return static_cast<std::uint8_t>((kind & 0xFF) == ATTR_NORMAL ? colors.main : colors.highlight);
}

void Video::write_text(int row, int col, std::span<const std::uint8_t> text, int kind) {
  vid_write_cells(row, col, text, attribute_for(row, kind));
}

std::uint8_t Video::put_text(std::string_view text) { return put_text(text_bytes(text)); }

std::uint8_t Video::put_char(std::uint8_t c) { return put_text(std::span<const std::uint8_t>(&c, 1)); }

std::uint8_t Video::put_text(std::span<const std::uint8_t> text) {
  int kind = ATTR_NORMAL;
  const CursorPos at = get_cursor();
  const int row = at.row;
  // The row goes on past column 79 out of sight: cells there are dropped,
  // and an erase there blanks nothing that can be seen.
  long col = at.col;
  const auto screen_col = [&] { return static_cast<int>(std::min<long>(col, kScreenCols)); };
  const auto advance = [&](std::size_t n) {
    col += static_cast<long>(n);
    set_cursor(row, screen_col());
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const std::uint8_t c = text[i];
    switch (char_class_[c]) {
      case CC_TEXT: {
        std::size_t end = i + 1;
        while (end < text.size() && char_class_[text[end]] == CC_TEXT) ++end;
        write_text(row, screen_col(), text.subspan(i, end - i), kind);
        advance(end - i);
        i = end;
        continue;
      }
      case CC_END:
        return c;
      case CC_ERASE:
        if (col > 0) {  // nothing to erase left of column 0
          --col;
          set_cursor(row, screen_col());
          write_text(row, screen_col(), kOneBlank, kind);
        }
        break;
      case CC_BLANK:
        write_text(row, screen_col(), kOneBlank, kind);
        advance(1);
        break;
      case CC_ESCAPE:
        // A backslash at the end of the text ends it: the end character is
        // never shown and nothing after it is read. An escaped bar is shown.
        if (i + 1 >= text.size()) return 0;
        if (kFixedClasses[text[i + 1]] == CC_END) return text[i + 1];
        write_text(row, screen_col(), text.subspan(i + 1, 1), kind);
        advance(1);
        i += 2;
        continue;
      case CC_MARK_ON:
        kind = ATTR_HIGHLIGHT;
        write_text(row, screen_col(), kOneBlank, ATTR_HIGHLIGHT);
        advance(1);
        break;
      case CC_MARK_OFF:
        kind = ATTR_NORMAL;
        write_text(row, screen_col(), kOneBlank, ATTR_HIGHLIGHT);
        advance(1);
        break;
    }
    ++i;
  }
  return 0;
}

void Video::scroll_rows(int top, int bottom, int direction) {
  top = std::clamp(top, 0, kScreenRows - 1);
  bottom = std::clamp(bottom, 0, kScreenRows - 1);
  if (top > bottom) return;
  fix_video_segment();
  if (video_segment_ == kMonoSegment) {
    // The monochrome adapter scrolls through the BIOS; the cursor stays.
    pc_.bios_scroll(direction == 0, 1, static_cast<std::uint8_t>(colors_.main), top, 0, bottom, kScreenCols - 1);
    return;
  }
  auto& video = pc_.video();
  const std::size_t count = static_cast<std::size_t>(bottom - top) * kRowBytes;
  const std::size_t top_at = static_cast<std::size_t>(top) * kRowBytes;
  int freed = 0;
  if (direction == 0) {
    std::memmove(&video[top_at], &video[top_at + kRowBytes], count);
    freed = bottom;
  } else {
    std::memmove(&video[top_at + kRowBytes], &video[top_at], count);
    freed = top;
  }
  write_text(freed, 0, kBlankRow, ATTR_NORMAL);
  set_cursor(freed, 0);
}

void Video::fill_attributes(int first_row, int first_col, int last_row, int last_col, std::uint8_t attr) {
  for (int row = std::max(first_row, 0); row <= std::min(last_row, kScreenRows - 1); ++row)
    vid_fill_attr(row, first_col, last_col - first_col + 1, attr);
}

bool Video::text_has_char(std::uint8_t c, std::span<const std::uint8_t> text) const {
  for (std::uint8_t t : text) {
    if (t == c) return true;
    if (char_class_[t] == CC_END) return false;
  }
  return c == 0;  // the end of the text stands for its NUL
}

bool Video::text_has_char(std::uint8_t c, std::string_view text) const { return text_has_char(c, text_bytes(text)); }

void Video::set_bar_terminator(bool on) { char_class_[kVerticalBar] = on ? CC_END : CC_TEXT; }

}  // namespace lumo
