/*
 * Drives one print job from its opening codes to its closing message. run() sets the order:
 * walk_document() sends the text line by line, and the notice, footer and job end follow even when
 * the walk was cut short. Text lines and copied files share count_line(), which turns pages by way
 * of page_line_. The walk also fills in what notice_due() reads, so it has to come first. Sends
 * outside the walk go unchecked, yet run() can still report a failure, since the output remembers
 * it.
 */
#include "reader/print/print_job.h"

#include <algorithm>
#include <array>
#include <string>

#include "build_stamp.h"
#include "reader/print/print_line_layout.h"

namespace lumo {

namespace {

// What the user is told of an output that failed.
const char* failure_message(DeviceFailure failure) {
  switch (failure) {
    case DeviceFailure::stopped:
      return "Print stopped by user.";
    case DeviceFailure::never_ready:
      return "Cannot access printer.";  // the device never took a byte of the job
    case DeviceFailure::none:
    case DeviceFailure::error:
      break;
  }
  return "Printer error.";
}

// A line that carries a rights notice of its own.
bool names_a_notice(std::string_view text) {
  // The first letter is left out so that it matches in either case; all three pieces must stand on
  // the same line.
  return text.find("opyright") != std::string_view::npos && text.find("199") != std::string_view::npos &&
         text.find("ZEL") != std::string_view::npos;
}

}  // namespace

void PrintJob::run() {
  screen_.show_message("Printing document...");
  page_line_ = 0;
  out_.send(p_.job_start.view());
  // raw_print switches a DOS device to raw mode around the header; a pipe
  // or a file passes every byte already, so there is nothing to switch.
  copy_named_file({"print.hdr"});
  const WalkEnd end = walk_document();
  if (notice_due()) print_notice();
  copy_named_file({"print.ftr", "print.trl"});
  end_page();
  out_.send(p_.job_end.view());
  const bool closed = out_.close();
  if (end != WalkEnd::finished) return;  // the stop or error message stays
  const DeviceFailure failure = out_.failure();
  if (failure == DeviceFailure::stopped || failure == DeviceFailure::never_ready)
    screen_.show_message(failure_message(failure));
  else if (!closed && out_.kind() == PrintTargetKind::spooler)
    screen_.show_message("Cannot access printer.");  // the spooler refused the job
  else if (out_.failed())
    screen_.show_message("Printer error.");  // the output is not whole
  else
    screen_.show_message("Printing finished.");
}

std::string_view PrintJob::line_at(TextPos p) {
  const std::span<const std::uint8_t> line = document_.line_at(p);  // its line feed included
  if (line.empty()) return {};
  // The size is at least 1 here, so taking off the line feed cannot wrap below zero.
  return {reinterpret_cast<const char*>(line.data()), line.size() - 1};
}

PrintJob::WalkEnd PrintJob::walk_document() {
  for (TextPos p = document_.raw_next_line(0); p != 0; p = document_.raw_next_line(p)) {
    const std::string_view line = line_at(p);
    if (line.size() >= 2 && line[0] == '.' && line[1] == 'F') {
      format_seen_ = true;  // instructions for printing, never printed
      continue;
    }
    // Counts from the first ".F" line on; later ".F" lines neither count nor reset it.
    if (format_seen_) ++lines_after_format_;
    if (pc_.key_waiting()) {
      // Takes the key, so that it does not stay waiting after the job.
      pc_.read_waiting_byte();
      screen_.show_message("Print stopped by user.");
      return WalkEnd::stopped;
    }
    const std::string_view text = text_line_of(line);
    if (names_a_notice(text)) notice_seen_ = true;
    const int margin = line_margin(p_.columns_per_line, visible_length(text), job_margin_);
    if (!print_line(text, margin)) {
      const DeviceFailure failure = out_.failure();
      screen_.show_message(failure_message(failure));
      return failure == DeviceFailure::stopped ? WalkEnd::stopped : WalkEnd::failed;
    }
  }
  return WalkEnd::finished;
}

bool PrintJob::notice_due() const {
  if (document_.is_plain_file()) return false;
  // Nothing but ".F" lines follows the first of them: no notice, whatever came before.
  if (format_seen_ && lines_after_format_ == 0) return false;
  return !notice_seen_;
}

void PrintJob::print_notice() {
  print_line("", job_margin_);
  const std::string_view notice = stamp::kMakerNotice;
  int widest = 0;
  // Measures all the lines first, so that the notice moves as one block under a single margin. For
  // "ab\ncd", `at` goes 0, 3, 6 and stops past the size of 5.
  for (std::size_t at = 0; at <= notice.size();) {
    const std::size_t end = std::min(notice.find('\n', at), notice.size());
    widest = std::max(widest, visible_length(notice.substr(at, end - at)));
    at = end + 1;
  }
  const int margin = line_margin(p_.columns_per_line, widest, job_margin_);
  for (std::size_t at = 0; at <= notice.size();) {
    const std::size_t end = std::min(notice.find('\n', at), notice.size());
    print_line(notice.substr(at, end - at), margin);
    at = end + 1;
  }
}

bool PrintJob::print_line(std::string_view text, int margin) {
  count_line();
  return out_.send(layout_line(text, margin, p_, translate_));
}

void PrintJob::count_line() {
  // Runs before the line is sent, so a page break falls ahead of it. With 66 lines per page and a
  // bottom margin of 6, a count of 60 ends the page; a top margin of 3 then leaves 57 text lines.
  if (page_line_ >= p_.lines_per_page - p_.bottom_margin) {
    end_page();
    page_line_ = 0;
  }
  if (page_line_ == 0) start_page();
  ++page_line_;
}

void PrintJob::start_page() {
  if (p_.page_pause) {
    screen_.show_message("Press any key when printer is ready...");
    keyboard_.get_key();
    screen_.show_message("Printing document...");
  }
  // The member itself is the loop counter, so the margin lines are already counted when
  // count_line() adds the text line.
  for (page_line_ = 0; page_line_ < p_.top_margin; ++page_line_) out_.send(p_.new_line.view());
}

void PrintJob::end_page() {
  if (!p_.use_line_count) {
    out_.send("\f");
    return;
  }
  // From a count of 60 on a page of 66, six new lines reach the next page. The count is left as it
  // is; count_line() resets it.
  for (int line = page_line_; line < p_.lines_per_page; ++line) out_.send(p_.new_line.view());
}

void PrintJob::copy_named_file(std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    InputFile file = pc_.files().open_read(name);
    if (!file) continue;
    copy_to_printer(file);
    file.close();
    return;
  }
}

void PrintJob::copy_to_printer(InputFile& file) {
  std::array<std::uint8_t, 512> block{};
  bool counted = false;
  long line_feeds = 0;
  std::string run;
  while (const std::size_t n = file.read(block)) {
    if (!counted) {
      // Before the first bytes go out, so that a new page gets its pause and top margin ahead of
      // them; an empty file starts no page.
      count_line();
      counted = true;
    }
    run.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t c = block[i];
      if (c == '\n') ++line_feeds;
      if (c != 0x0C && c != 0x1A) run += static_cast<char>(c);
    }
    out_.send(run);
  }
  // Starts at 1 because one line was counted before the copy: three line feeds add two more.
  for (long i = 1; i < line_feeds; ++i) count_line();
}

}  // namespace lumo
