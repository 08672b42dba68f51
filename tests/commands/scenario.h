// Scenario tests of the viewing commands: a library written by hdx_writer
// into a temporary folder, the reader started on it over the scripted PC,
// keys pushed, and the screen read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "platform/key_codes.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

// The link cursor's colour, told apart from the highlight of "[...]".
inline constexpr std::uint8_t kCursorSelect = 0x5B;
inline constexpr std::uint8_t kMain = 0x07;

// "Line 1\n" ... "Line n\n", each line padded so that it is easy to spot.
std::string numbered_lines(int count, const std::string& word = "Line");

class Scenario : public ::testing::Test {
 protected:
  Scenario();

  // Writes the library (and a colour file with a cursor colour of its own).
  void write(const hdx::Library& lib);
  // Starts the reader on the library written and runs the keys; returns
  // when the keys are used up or the process ended.
  void start(const std::vector<KeyCode>& keys = {});
  // Runs more keys in the command loop of the reader already started.
  void press(const std::vector<KeyCode>& keys);
  void type(std::string_view text);

  std::string row(int r) const { return t.pc.row_trimmed(r); }
  // The message at columns 1 to 55, before the hint.
  std::string message() const;
  // The whole message row from column 1, trimmed.
  std::string message_row() const;
  // Columns of a window row in the cursor colour: "first-last", or "" when none.
  std::string cursor_columns(int screen_row) const;
  // The screen rows showing the cursor colour.
  std::vector<int> cursor_rows() const;

  std::string read_file(const std::string& name) const;

  TempDir dir{true};
  TestReader t;
  hdx::BuiltLibrary built_;
  std::optional<int> exit_status;

 private:
  void run(const std::function<void()>& body);
};

// A library of one domain with volume 1 (a plain "vol1.ddb" unless named) holding the documents.
hdx::Library one_volume(std::vector<hdx::Document> docs, const std::string& entry,
                        const std::string& volume_file = "vol1.ddb");

}  // namespace lumo::testing
