#include "reader/library/library.h"

#include "reader/reader.h"

namespace lumo {

void Library::read_config(const std::string& base_name) { (void)base_name; }

}  // namespace lumo
