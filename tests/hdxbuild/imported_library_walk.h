// An importer run on a fixture, then the library it wrote read in lumo over
// the scripted PC: the tests of the importers say what a reader sees.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_reader.h"

namespace lumo::testing {

// Runs hdxbuild with `args` (its output folder given by the caller); returns
// the exit status and keeps what it printed in `output`.
int run_hdxbuild(const std::string& args, std::string& output);

class ImportedLibraryWalk : public ::testing::Test {
 protected:
  // Imports with `args` into the test's folder and starts lumo on `base`.
  void import_and_start(const std::string& args, const std::string& base);
  void press(const std::vector<KeyCode>& keys);
  // Types a link's label as a reader would.
  void type(const std::string& label);
  // The label of the link mark whose text follows it on the screen ("<B>Watering").
  std::string label_before(const std::string& text) const;
  std::string row(int r) const { return t.pc.row_trimmed(r); }
  std::string message() const { return t.pc.row_text(24).substr(1, 60); }
  bool screen_has(std::string_view text) const { return t.pc.screen_text().find(text) != std::string::npos; }
  std::string screen() const { return t.pc.screen_text(); }

  TempDir dir{true};
  TestReader t;
  std::string output;  // what the importer printed

 private:
  void run(const std::function<void()>& body);
  bool ended_ = false;
};

}  // namespace lumo::testing
