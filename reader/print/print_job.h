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
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/print/print_output.h"
#include "reader/print/print_params.h"
#include "reader/screen/screen.h"
#include "reader/text/document.h"

namespace lumo {

class PrintJob {
 public:
  enum class WalkEnd { finished, stopped, failed };

  PrintJob(Document& document, Screen& screen, Keyboard& keyboard, Pc& pc, const PrintParams& p, PrintOutput& out,
           bool translate, int job_margin)
      : document_(document),
        screen_(screen),
        keyboard_(keyboard),
        pc_(pc),
        p_(p),
        out_(out),
        translate_(translate),
        job_margin_(job_margin) {}

  // Sends the whole job and shows how it ended.
  void run();

 private:
  // The bytes of the line at p, up to its line feed (the chunk always holds
  // the whole line and ends with one).
  std::string_view line_at(TextPos p);

  WalkEnd walk_document();

  bool notice_due() const;

  void print_notice();

  bool print_line(std::string_view text, int margin);

  void count_line();

  void start_page();

  void end_page();

  // Copies the first of the files that opens.
  void copy_named_file(std::initializer_list<std::string_view> names);

  // The file's bytes as they are, without form feeds and end-of-file marks;
  // it counts as one printed line per line feed (at least one when it holds
  // anything), counted after the whole file so a page end falls after it.
  void copy_to_printer(InputFile& file);

  Document& document_;
  Screen& screen_;
  Keyboard& keyboard_;
  Pc& pc_;
  const PrintParams& p_;
  PrintOutput& out_;
  const bool translate_;
  const int job_margin_;
  int page_line_ = 0;  // lines on the current page, top margin included
  bool format_seen_ = false;
  long lines_after_format_ = 0;
  bool notice_seen_ = false;
};

}  // namespace lumo
