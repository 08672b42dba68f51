// The print parameter file and the print job.
#pragma once

#include "reader/print/print_params.h"

namespace lumo {

struct Reader;

class Printing {
 public:
  explicit Printing(Reader& r) : r_(r) {}

  // F5: the document with every character turned into a plain ASCII look-alike.
  void print_translated() { print_job(true); }
  // Shift-F5: the document with its own characters.
  void print_untranslated() { print_job(false); }

  void print_job(bool translate);

  // Reads the parameter file into the settings (done by the first job of a run).
  void read_print_params();

  const PrintParams& params() const { return params_; }
  bool params_loaded() const { return params_loaded_; }

 private:
  Reader& r_;
  PrintParams params_;
  bool params_loaded_ = false;
};

}  // namespace lumo
