#include "reader/print/printing.h"

#include "reader/print/print_job.h"
#include "reader/print/print_line_layout.h"
#include "reader/print/print_output.h"
#include "reader/print/printer_status.h"

namespace lumo {

void Printing::read_print_params() {
  lumo::read_print_params(screen_, service_, pc_, params_);
  params_loaded_ = true;
}

void Printing::print_job(bool translate) {
  if (!params_loaded_) read_print_params();
  const int job_margin = line_margin(params_.columns_per_line, document_.doc_width(), params_.left_margin);
  if (params_.ready_test && !printer_ready(pc_)) {
    screen_.show_message("Printer not ready.");
    return;
  }
  // "raw print" passes the job to the printer untouched; without it the
  // spooler gets text to format for whatever printer it has.
  auto device = pc_.open_printer(params_.device_name(), params_.raw_print ? SpoolMode::raw : SpoolMode::text);
  if (!device) {
    screen_.show_message("Cannot access printer.");
    return;
  }
  PrintOutput output(std::move(device), [this] {
    pc_.present();  // while the device is waited for, the screen shows what the job said
    if (!pc_.key_waiting()) return false;
    pc_.read_waiting_byte();  // the key only stops the job
    return true;
  });
  PrintJob(document_, screen_, keyboard_, pc_, params_, output, translate, job_margin).run();
}

}  // namespace lumo
