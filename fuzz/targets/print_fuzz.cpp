// The print parameter file on any bytes: read, then used by a print job of
// a document of the small library (F5, then Shift-F5). Every file must give
// settings or the parameter error screen, and no setting may make the job
// overrun its line or loop.
#include "fuzz_support.h"
#include "platform/printer/print_device.h"
#include "small_library.h"

namespace {
constexpr int kMaxPageLines = 300;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  fuzz::write_small_library(fuzz::work_dir());
  fuzz::write_work_file("print.cfg", fuzz::as_text(data, size));
  // The printed files of the last input go: every open looks through the folder.
  fuzz::remove_new_work_files();

  // A job to a serial port would write to this machine's hardware, and one
  // to the spooler starts a process (which cannot be found from a fuzz run);
  // such settings are only read.
  bool job = true;
  {
    fuzz::FuzzReader probe;
    bool read = false;
    fuzz::run_reader([&] {
      PrintParams params;
      read_print_params(probe.reader.screen, probe.reader.service, probe.reader.pc, params);
      read = true;
      job = print_target_of(params.device_name()).kind == PrintTargetKind::file;
      // A page of tens of thousands of lines is what the file asks for (the
      // user stops such a job with a key); it only makes the run slow.
      job = job && params.top_margin <= kMaxPageLines && params.lines_per_page <= kMaxPageLines;
    });
    if (!read) return 0;
  }
  if (!job) return 0;

  fuzz::FuzzReader f;
  f.pc.push_keys({0x151, 0x13F, 0x158, 0x147, 0x13F});  // PgDn, F5, Shift-F5, Home, F5
  fuzz::run_reader([&] {
    Options options;
    options.base_name = "lib";
    f.reader.startup.run(options);
  });
  return 0;
}
