// A reader on the scripted PC, started in a library's folder, for the
// benchmarks that time its commands in process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/headless/headless_pc.h"
#include "platform/headless/scripted_run.h"
#include "platform/key_codes.h"
#include "reader/reader.h"

namespace perf {

class ReaderSession {
 public:
  // Changes to `folder` for the reader's life (the reader finds its library
  // in the current folder) and starts it with `options`.
  ReaderSession(const std::filesystem::path& folder, const lumo::Options& options)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
    run([&] { reader_.startup.run(options); });
  }
  ~ReaderSession() { std::filesystem::current_path(previous_); }
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;

  lumo::Reader& reader() { return reader_; }
  const lumo::HeadlessPc& pc() const { return pc_; }

  // F7 with a pattern and Enter, as typed.
  void find(std::string_view pattern) {
    pc_.push_keys(typed(pattern));
    run([&] { reader_.search_commands.search_command(); });
  }
  // "/" with a pattern and Enter, typed at once (pasted).
  void find_incremental(std::string_view pattern) {
    pc_.push_burst(typed(pattern));
    run([&] { reader_.incremental_search.prompt(); });
  }

  // Keys as typed, through the command loop, until they run out.
  void press(const std::vector<lumo::KeyCode>& keys) {
    pc_.push_keys(keys);
    run([&] { reader_.control.main_control(); });
  }

 private:
  static std::vector<lumo::KeyCode> typed(std::string_view pattern) {
    std::vector<lumo::KeyCode> keys;
    for (char c : pattern) keys.push_back(static_cast<lumo::KeyCode>(static_cast<unsigned char>(c)));
    keys.push_back(lumo::key::Enter);
    return keys;
  }
  // Runs a command until the keys run out; a benchmark never expects the
  // reader to end.
  static void run(const std::function<void()>& body) {
    if (lumo::run_scripted(body).exited()) std::abort();
  }

  std::filesystem::path previous_;
  lumo::HeadlessPc pc_;
  lumo::Reader reader_{pc_};
};

}  // namespace perf
