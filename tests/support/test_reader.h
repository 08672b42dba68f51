// A fresh reader over the scripted PC, for tests.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/headless/headless_pc.h"
#include "reader/reader.h"

namespace lumo::testing {

// Points the reader's state folder (XDG_STATE_HOME) at a folder of the test
// process, made once and removed when the process ends, so that no test
// writes into the real home. A test may point it elsewhere after this.
struct TestStateHome {
  TestStateHome();
};

struct TestReader {
  TestStateHome state_home;
  HeadlessPc pc;
  Reader reader{pc};
};

// Runs fn; returns the error code of the fatal error screen it ended in
// ("vu92"), or an empty text when it ended without one.
std::string fatal_code_of(TestReader& t, const std::function<void()>& fn);

// A temporary folder, removed with everything in it when destroyed; the
// current folder is moved into it while it lives, when `enter` is set.
class TempDir {
 public:
  explicit TempDir(bool enter = false);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file (relative to the folder) with the bytes given.
  std::filesystem::path write(const std::string& name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace lumo::testing
