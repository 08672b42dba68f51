// The checks a build makes of every document, run over the whole library
// read from sources before the build, so that one run names every faulty
// document (the build itself stops at the first fault it meets).
#pragma once

#include "hdx/library.h"
#include "source_diagnostics.h"

namespace hdx {

// Notes every document, plain file and key binding that the build would
// refuse, and warns of plain files that a contents list or a key binding
// names but the sources do not hold.
void check_library(const Library& lib, SourceDiagnostics& diag);

}  // namespace hdx
