// The print parameter file and the print job.
#pragma once

#include "platform/pc.h"
#include "reader/keyboard/keyboard.h"
#include "reader/print/print_params.h"
#include "reader/screen/screen.h"
#include "reader/service/service.h"
#include "reader/text/document.h"

namespace lumo {

class Printing {
 public:
  Printing(Document& document, Screen& screen, Keyboard& keyboard, Service& service, Pc& pc)
      : document_(document), screen_(screen), keyboard_(keyboard), service_(service), pc_(pc) {}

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
  Document& document_;
  Screen& screen_;
  Keyboard& keyboard_;
  Service& service_;
  Pc& pc_;
  PrintParams params_;
  bool params_loaded_ = false;
};

}  // namespace lumo
