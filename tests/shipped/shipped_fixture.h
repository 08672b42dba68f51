// The library that ships with lumo, as the build made it, copied into a
// fresh folder for each test, and a reader started on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/scripted_run.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

// A reader over the scripted PC, started on the library in the current folder.
class ShippedSession {
 public:
  // Starts the reader on the library and runs the keys.
  void start(const std::vector<KeyCode>& keys = {}) {
    t.pc.push_keys(keys);
    run([&] { t.reader.startup.run(Options{}); });
  }
  void press(const std::vector<KeyCode>& keys) {
    ASSERT_FALSE(ended_) << "the reader has ended";
    t.pc.push_keys(keys);
    run([&] { t.reader.control.main_control(); });
  }
  std::string row(int r) const { return t.pc.row_trimmed(r); }
  std::string message() const { return t.pc.row_text(24).substr(1, 54); }
  bool screen_has(std::string_view text) const { return t.pc.screen_text().find(text) != std::string::npos; }
  std::string title() const { return row(0); }
  bool ended() const { return ended_; }

  TestReader t;

 private:
  void run(const std::function<void()>& body) {
    if (run_scripted(body).exited()) ended_ = true;
  }
  bool ended_ = false;
};

// The library copied into a fresh folder that is the current one while it
// lives.
struct ShippedFolder {
  ShippedFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(LUMO_SHIPPED_LIBRARY))
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  TempDir dir{true};
};

// The folder first, then a session on it (bases are made in this order).
class ShippedLibrary : public ::testing::Test, public ShippedFolder, public ShippedSession {};

}  // namespace lumo::testing
