/*
 * Drives the reader by queueing keys on the scripted PC and then running reader code through run,
 * which notes whether the program exited. Start runs first and leaves the screen for the accessors
 * to read; press then enters the command loop again. Once ended_ is set it stays set, and further
 * presses fail the test.
 */
#include "tests/support/reader_walk.h"

#include <gtest/gtest.h>

#include "platform/headless/scripted_run.h"

namespace lumo::testing {

ReaderWalk::~ReaderWalk() {
  std::error_code ec;
  if (previous_folder_) std::filesystem::current_path(*previous_folder_, ec);
}

void ReaderWalk::start(const std::vector<KeyCode>& keys, const Options& options) {
  t.pc.push_keys(keys);
  run([&] { t.reader.startup.run(options); });
  ASSERT_FALSE(ended_) << "the reader ended at start: " << screen();
}

void ReaderWalk::start_in(const std::filesystem::path& folder, const Options& options) {
  // Saved only once, so a second call still returns to the original folder at the end.
  if (!previous_folder_) previous_folder_ = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  start({}, options);
}

void ReaderWalk::press(const std::vector<KeyCode>& keys) {
  ASSERT_FALSE(ended_) << "the reader has ended";
  t.pc.push_keys(keys);
  run([&] { t.reader.control.main_control(); });
}

void ReaderWalk::type(std::string_view text) {
  std::vector<KeyCode> keys;
  for (const char c : text) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  press(keys);
}

void ReaderWalk::search(std::string_view pattern) {
  std::vector<KeyCode> keys = {key::F7};
  for (const char c : pattern) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  keys.push_back(key::Enter);
  press(keys);
}

int ReaderWalk::row_with(std::string_view text) const {
  for (int r = 0; r < kScreenRows; ++r)
    if (t.pc.row_text(r).find(text) != std::string::npos) return r;
  return -1;
}

bool ReaderWalk::select_row(int target) {
  constexpr std::uint8_t kCursorColour = 0x70;
  // The colour is checked before each Down, so a row already highlighted costs no key.
  for (int i = 0; i < 30; ++i) {
    if (t.pc.attr_at(target, 10) == kCursorColour) return true;
    press({key::Down});
  }
  return false;
}

void ReaderWalk::run(const std::function<void()>& body) {
  if (run_scripted(body).exited()) ended_ = true;
}

}  // namespace lumo::testing
