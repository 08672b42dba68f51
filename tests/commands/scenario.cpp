/*
 * Drives a whole reader from a test: a library goes into a temporary folder, keys are queued on
 * the scripted PC, and the screen is read back as text and colours. The library has to be written
 * before the start, because startup reads it from the folder. Later key presses re-enter the
 * command loop of the same reader, so its state carries over from call to call until it exits.
 */
#include "tests/commands/scenario.h"

#include <fstream>
#include <sstream>

#include "platform/headless/scripted_run.h"

namespace lumo::testing {

std::string numbered_lines(int count, const std::string& word) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += word + " " + std::to_string(i) + "\n";
  return text;
}

Scenario::Scenario() = default;

void Scenario::write(const hdx::Library& lib) {
  built_ = hdx::write_library(lib, dir.path());
  // main, highlight, help, border, help_border, top_line, bottom_line, cursor_select, reserved
  const std::uint8_t words[9] = {kMain, 0x70, 0x07, 0x00, 0x07, 0x07, 0x07, kCursorSelect, 0x07};
  std::string bytes;
  for (std::uint8_t w : words) {
    // Each value becomes a 16-bit word, low byte first: 0x5B is stored as 5B 00, and the nine
    // words make 18 bytes.
    bytes += static_cast<char>(w);
    bytes += '\0';
  }
  dir.write("colors.hdx", bytes);
}

void Scenario::run(const std::function<void()>& body) {
  // Running out of input leaves exit_status empty, which is what lets press continue with the same
  // reader.
  if (const ScriptedRunEnd end = run_scripted(body); end.exited()) exit_status = end.exit_status;
}

void Scenario::start(const std::vector<KeyCode>& keys) {
  t.pc.push_keys(keys);
  run([&] { t.reader.startup.run(Options{}); });
}

void Scenario::press(const std::vector<KeyCode>& keys) {
  ASSERT_FALSE(exit_status) << "the reader has ended";
  t.pc.push_keys(keys);
  run([&] { t.reader.control.main_control(); });
}

void Scenario::type(std::string_view text) {
  std::vector<KeyCode> keys;
  // Going through unsigned char keeps bytes from 0x80 up from turning into negative key codes
  // where char is signed.
  for (char c : text) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  press(keys);
}

std::string Scenario::read_file(const std::string& name) const {
  std::ifstream in(dir.path() / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

namespace {
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
}  // namespace

std::string Scenario::message() const { return trimmed(t.pc.row_text(24).substr(1, 55)); }

std::string Scenario::message_row() const { return trimmed(t.pc.row_text(24).substr(1)); }

std::string Scenario::cursor_columns(int screen_row) const {
  int first = -1, last = -1;
  for (int col = 0; col < kScreenCols; ++col) {
    // Only the outermost matches are kept, so a gap between two highlighted stretches does not
    // show in the result.
    if (t.pc.attr_at(screen_row, col) == kCursorSelect) {
      if (first < 0) first = col;
      last = col;
    }
  }
  return first < 0 ? "" : std::to_string(first) + "-" + std::to_string(last);
}

std::vector<int> Scenario::cursor_rows() const {
  std::vector<int> rows;
  for (int r = 0; r < 24; ++r)
    if (!cursor_columns(r).empty()) rows.push_back(r);
  return rows;
}

hdx::Library one_volume(std::vector<hdx::Document> docs, const std::string& entry, const std::string& volume_file) {
  hdx::Library lib;
  lib.entry = entry;
  auto& dom = lib.add_domain("books", entry);
  auto& vol = dom.add_volume(1, volume_file);
  for (auto& d : docs) vol.add_document(std::move(d));
  return lib;
}

}  // namespace lumo::testing
