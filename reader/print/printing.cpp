#include "reader/print/printing.h"

#include "reader/reader.h"

namespace lumo {

void Printing::read_print_params() {
  lumo::read_print_params(r_, params_);
  params_loaded_ = true;
}

}  // namespace lumo
