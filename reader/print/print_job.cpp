// The print job: the current document laid out in pages on the printer.
//
//   job_start
//   print.hdr                     copied as it is (form feeds and ^Z dropped)
//   page:  top_margin x new_line
//          text lines             until the count reaches lines_per_page - bottom_margin
//          form feed              (or new_line up to lines_per_page with use_line_count)
//   ...
//   blank line, maker's notice    unless the document carries a notice already
//   print.ftr / print.trl
//   page end, job_end
//
// Any key waiting between two document lines stops the job; the closing
// steps are sent all the same. A key also ends a write that waits for a
// device that takes no bytes; such a device gets nothing more.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "build_stamp.h"
#include "reader/print/print_line_layout.h"
#include "reader/print/print_output.h"
#include "reader/print/printing.h"
#include "reader/reader.h"

namespace lumo {

namespace {

enum class WalkEnd { finished, stopped, failed };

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
  return text.find("opyright") != std::string_view::npos && text.find("199") != std::string_view::npos &&
         text.find("ZEL") != std::string_view::npos;
}

class PrintJob {
 public:
  PrintJob(Reader& r, const PrintParams& p, PrintOutput& out, bool translate, int job_margin)
      : r_(r), p_(p), out_(out), translate_(translate), job_margin_(job_margin) {}

  void run() {
    r_.screen.show_message("Printing document...");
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
      r_.screen.show_message(failure_message(failure));
    else if (!closed && out_.kind() == PrintTargetKind::spooler)
      r_.screen.show_message("Cannot access printer.");  // the spooler refused the job
    else if (out_.failed())
      r_.screen.show_message("Printer error.");  // the output is not whole
    else
      r_.screen.show_message("Printing finished.");
  }

 private:
  // The bytes of the line at p, up to its line feed (the chunk always holds
  // the whole line and ends with one).
  std::string_view line_at(TextPos p) {
    const std::uint8_t* at = r_.document.pos_ptr(p);
    const TextBuffer* b = r_.buffers.cur_buf();
    if (at == nullptr || b == nullptr || at < b->text() || at > b->text_end()) return {};
    const auto* start = reinterpret_cast<const char*>(at);
    const std::string_view rest(start, static_cast<std::size_t>(b->text_end() - at));
    return rest.substr(0, rest.find('\n'));
  }

  WalkEnd walk_document() {
    for (TextPos p = r_.document.raw_next_line(0); p != 0; p = r_.document.raw_next_line(p)) {
      const std::string_view line = line_at(p);
      if (line.size() >= 2 && line[0] == '.' && line[1] == 'F') {
        format_seen_ = true;  // instructions for printing, never printed
        continue;
      }
      if (format_seen_) ++lines_after_format_;
      if (r_.pc.key_waiting()) {
        r_.pc.read_waiting_byte();
        r_.screen.show_message("Print stopped by user.");
        return WalkEnd::stopped;
      }
      const std::string_view text = text_line_of(line);
      if (names_a_notice(text)) notice_seen_ = true;
      const int margin = line_margin(p_.columns_per_line, visible_length(text), job_margin_);
      if (!print_line(text, margin)) {
        const DeviceFailure failure = out_.failure();
        r_.screen.show_message(failure_message(failure));
        return failure == DeviceFailure::stopped ? WalkEnd::stopped : WalkEnd::failed;
      }
    }
    return WalkEnd::finished;
  }

  bool notice_due() const {
    if (r_.document.is_plain_file()) return false;
    if (format_seen_ && lines_after_format_ == 0) return false;
    return !notice_seen_;
  }

  void print_notice() {
    print_line("", job_margin_);
    const std::string_view notice = stamp::kMakerNotice;
    int widest = 0;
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

  bool print_line(std::string_view text, int margin) {
    count_line();
    return out_.send(layout_line(text, margin, p_, translate_));
  }

  void count_line() {
    if (page_line_ >= p_.lines_per_page - p_.bottom_margin) {
      end_page();
      page_line_ = 0;
    }
    if (page_line_ == 0) start_page();
    ++page_line_;
  }

  void start_page() {
    if (p_.page_pause) {
      r_.screen.show_message("Press any key when printer is ready...");
      r_.video.get_key();
      r_.screen.show_message("Printing document...");
    }
    for (page_line_ = 0; page_line_ < p_.top_margin; ++page_line_) out_.send(p_.new_line.view());
  }

  void end_page() {
    if (!p_.use_line_count) {
      out_.send("\f");
      return;
    }
    for (int line = page_line_; line < p_.lines_per_page; ++line) out_.send(p_.new_line.view());
  }

  // Copies the first of the files that opens.
  void copy_named_file(std::initializer_list<std::string_view> names) {
    for (const auto name : names) {
      InputFile file = r_.pc.files().open_read(name);
      if (!file) continue;
      copy_to_printer(file);
      file.close();
      return;
    }
  }

  // The file's bytes as they are, without form feeds and end-of-file marks;
  // it counts as one printed line per line feed (at least one when it holds
  // anything), counted after the whole file so a page end falls after it.
  void copy_to_printer(InputFile& file) {
    std::array<std::uint8_t, 512> block{};
    bool counted = false;
    long line_feeds = 0;
    std::string run;
    while (const std::size_t n = file.read(block)) {
      if (!counted) {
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
    for (long i = 1; i < line_feeds; ++i) count_line();
  }

  Reader& r_;
  const PrintParams& p_;
  PrintOutput& out_;
  const bool translate_;
  const int job_margin_;
  int page_line_ = 0;  // lines on the current page, top margin included
  bool format_seen_ = false;
  long lines_after_format_ = 0;
  bool notice_seen_ = false;
};

}  // namespace

void Printing::print_job(bool translate) {
  if (!params_loaded_) read_print_params();
  const int job_margin = line_margin(params_.columns_per_line, r_.document.doc_width(), params_.left_margin);
  if (params_.ready_test && !r_.video.printer_ready()) {
    r_.screen.show_message("Printer not ready.");
    return;
  }
  auto device = open_print_device(params_.device_name());
  if (!device) {
    r_.screen.show_message("Cannot access printer.");
    return;
  }
  PrintOutput output(std::move(device), [this] {
    r_.pc.present();  // while the device is waited for, the screen shows what the job said
    if (!r_.pc.key_waiting()) return false;
    r_.pc.read_waiting_byte();  // the key only stops the job
    return true;
  });
  PrintJob(r_, params_, output, translate, job_margin).run();
}

}  // namespace lumo
