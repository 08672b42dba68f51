/*
 * Surrounds a test's reader with throwaway folders: one for state and configuration shared by the
 * whole process, and others made on request.
 */
#include "tests/support/test_reader.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/headless/scripted_run.h"

namespace lumo::testing {

std::string fatal_code_of(TestReader& t, const std::function<void()>& fn) {
  run_scripted(fn);
  return t.reader.service.last_error_code();
}

TestStateHome::TestStateHome() {
  static const TempDir folder;
  // Runs once per process, so later readers do not overwrite a variable that a test has pointed
  // elsewhere.
  static const bool set = [] {
    ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    return true;
  }();
  (void)set;
}

TempDir::TempDir(bool enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
  // Replaces the X characters in place, so pattern then holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (enter) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves the folder before removing it; the error codes keep the destructor from throwing.
  if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view bytes) const {
  const auto file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

}  // namespace lumo::testing
