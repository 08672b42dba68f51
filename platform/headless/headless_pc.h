// The scripted PC used by tests, benchmarks and fuzz targets.
//
// Keys come from a script of bursts: read_key takes the first key of the
// front burst; the rest of that burst counts as typed ahead (key_waiting is
// true while it lasts), as if the user had typed them while the command ran.
// Every other scripted key arrives only when the reader waits for it. Mouse
// reports are scripted the same way; in a burst they wait among the keys
// but are never type-ahead (read_waiting_byte passes over them). When
// the script is used up, read_key throws KeysExhausted, and exit_process
// throws ProcessExit, so a test sees how the run ended.
//
// File operations go to the real files, asking the fault plan of faults()
// first, so a test can make the Nth read, open or write fail, fill the disk
// or stop the spooler (file_faults.h).
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/pc.h"

namespace lumo {

struct ProcessExit {
  int status;
};
struct KeysExhausted {};

class HeadlessPc : public Pc {
 public:
  HeadlessPc() { files().set_faults(&faults_); }

  FileFaults& faults() { return faults_; }
  ReplaceResult write_whole(const std::string& path, std::span<const std::uint8_t> bytes) override;
  std::unique_ptr<PrintDevice> open_printer(std::string_view name, SpoolMode mode) override;

  // Scripted keys, each waited for.
  void push_keys(const std::vector<KeyCode>& keys);
  // A text as one key per character (each waited for).
  void push_text(std::string_view text);
  // Keys typed in one burst: the first is read, the rest wait as type-ahead.
  void push_burst(const std::vector<KeyCode>& keys);
  // Mouse reports (and keys) that came in one burst, as a wheel turned
  // several notches at once; each report waits until it is read.
  void push_inputs(const std::vector<Input>& inputs);
  std::size_t keys_left() const;

  Input read_input() override;
  bool key_waiting() override;
  int read_waiting_byte() override;

  void set_printer_status(std::uint8_t status) { printer_status_ = status; }
  std::uint8_t printer_status() override { return printer_status_; }

  // A fake clock that advances `clock_step` hundredths on every reading, so
  // waits on the clock end without real time passing.
  void set_clock(std::uint32_t hundredths) { clock_ = hundredths % kDay; }
  void set_clock_step(std::uint32_t step) { clock_step_ = step; }
  std::uint32_t hundredths_since_midnight() override;

  void write_stderr_direct(std::string_view text) override { stderr_text_ += text; }
  const std::string& stderr_text() const { return stderr_text_; }

  void present() override { ++presents_; }
  int presents() const { return presents_; }
  void bell() override { ++bells_; }
  int bells() const { return bells_; }

  // The shell runs the given action (a test can change the screen there) and returns 0.
  void set_shell_action(std::function<void()> action) { shell_action_ = std::move(action); }
  int run_shell(std::string_view banner) override;
  int shells_run() const { return shells_run_; }
  const std::string& shell_banner() const { return shell_banner_; }

  // Nothing stops; the suspensions are counted.
  void suspend() override { ++suspends_; }
  int suspends() const { return suspends_; }

  [[noreturn]] void exit_process(int status) override;

  // Screen reading for tests.
  std::string row_text(int row) const;     // 80 characters, CP437 bytes
  std::string row_trimmed(int row) const;  // without trailing blanks
  std::uint8_t char_at(int row, int col) const;
  std::uint8_t attr_at(int row, int col) const;
  std::string screen_text() const;  // 25 trimmed rows joined by '\n'

 private:
  static constexpr std::uint32_t kDay = 8640000;
  std::deque<std::deque<Input>> bursts_;
  bool in_burst_ = false;  // the front burst has been started by read_key
  std::uint8_t printer_status_ = 0x90;
  std::uint32_t clock_ = 0;
  std::uint32_t clock_step_ = 1;
  std::string stderr_text_;
  int presents_ = 0;
  int bells_ = 0;
  int shells_run_ = 0;
  int suspends_ = 0;
  std::string shell_banner_;
  std::function<void()> shell_action_;
  FileFaults faults_;
};

}  // namespace lumo
