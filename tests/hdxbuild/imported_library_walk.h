// An importer run on a fixture, then the library it wrote read in lumo over
// the scripted PC: the tests of the importers say what a reader sees.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/reader_walk.h"

namespace lumo::testing {

// The test's folder, the current one while the test runs; made before the walk.
struct ImportFolder {
  TempDir dir{true};
};

class ImportedLibraryWalk : public ::testing::Test, public ImportFolder, public ReaderWalk {
 protected:
  // Imports with `args` into the test's folder and starts lumo on `base`.
  void import_and_start(const std::string& args, const std::string& base);
  // The label of the link mark whose text follows it on the screen ("<B>Watering").
  std::string label_before(const std::string& text) const;

  std::string output;  // what the importer printed
};

}  // namespace lumo::testing
