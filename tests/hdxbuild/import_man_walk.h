// Reading an imported manual page library in lumo on the scripted PC: what
// the importer's tests share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/scripted_run.h"
#include "platform/key_codes.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

class ManWalk {
 public:
  ManWalk() = default;
  ManWalk(const ManWalk&) = delete;
  ManWalk& operator=(const ManWalk&) = delete;
  ~ManWalk() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }

  // Starts lumo on the library NAME.cfg of the folder (its current folder).
  void start(const std::filesystem::path& folder, const std::string& name = "man") {
    std::filesystem::current_path(folder);
    run([&] { t.reader.startup.run(Options{.base_name = name}); });
  }
  void press(const std::vector<KeyCode>& keys) {
    t.pc.push_keys(keys);
    run([&] { t.reader.control.main_control(); });
  }
  void type(std::string_view text) {
    for (char c : text) press({KeyCode(static_cast<unsigned char>(c))});
  }
  // F7, the pattern and Enter, in one go: the prompt reads its own keys.
  void search(std::string_view pattern) {
    std::vector<KeyCode> keys = {key::F7};
    for (char c : pattern) keys.push_back(KeyCode(static_cast<unsigned char>(c)));
    keys.push_back(key::Enter);
    press(keys);
  }
  std::string title() const { return t.pc.row_trimmed(0); }
  std::string row(int r) const { return t.pc.row_text(r); }
  std::string screen() const { return t.pc.screen_text(); }
  int row_with(std::string_view text) const {
    for (int r = 0; r < 25; ++r)
      if (t.pc.row_text(r).find(text) != std::string::npos) return r;
    return -1;
  }
  // Moves the line cursor of an index down to the row (shown in the
  // highlight colour); false when it never gets there.
  bool select_row(int target) {
    constexpr std::uint8_t kCursorColour = 0x70;
    for (int i = 0; i < 30; ++i) {
      if (t.pc.attr_at(target, 10) == kCursorColour) return true;
      press({key::Down});
    }
    return false;
  }

  TestReader t;

 private:
  void run(const std::function<void()>& body) { run_scripted(body); }
  std::filesystem::path previous_ = std::filesystem::current_path();
};

}  // namespace lumo::testing
