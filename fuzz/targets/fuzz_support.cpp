/*
 * Gives a fuzz process one private folder and the file operations on it. The first call of
 * work_dir() makes the folder, enters it and redirects the environment. The file helpers and the
 * FuzzReader constructor all go through that call, so any of them may come first. Files stay from
 * one input to the next until overwritten or removed.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/headless/scripted_run.h"

namespace lumo::fuzz {

FuzzReader::~FuzzReader() {
  if (std::getenv("LUMO_FUZZ_SHOW") == nullptr) return;
  std::fprintf(stderr, "%s\n--- stderr:\n%s\n", pc.screen_text().c_str(), pc.stderr_text().c_str());
}

void run_reader(const std::function<void()>& fn) { run_scripted(fn); }

namespace {

// The folder's name outlives every static object, for the removal at exit.
char removed_at_exit[32] = "";

std::string make_work_dir() {
  std::string pattern = "/tmp/lumo-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) std::abort();
  // No print spooler can be started from a fuzz run, and the reader's own
  // files (the place saved at exit) never go into the real home.
  setenv("PATH", "/nonexistent", 1);
  setenv("XDG_STATE_HOME", (pattern + "/state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
  // string::copy adds no terminator; the limit of 31 leaves the last byte of the zeroed array to
  // end the 21-character path.
  pattern.copy(removed_at_exit, sizeof removed_at_exit - 1);
  std::atexit([] {
    std::error_code ec;
    // Leaves the folder before deleting it; ec keeps a failure from throwing out of the exit
    // handler.
    std::filesystem::current_path("/tmp", ec);
    std::filesystem::remove_all(removed_at_exit, ec);
  });
  return pattern;
}

}  // namespace

FuzzReader::FuzzReader() { work_dir(); }

const std::string& work_dir() {
  static const std::string dir = make_work_dir();
  return dir;
}

std::string write_work_file(const std::string& name, std::string_view bytes) {
  const std::string path = work_dir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void remove_work_file(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(work_dir() + "/" + name, ec);
}

void remove_new_work_files() {
  namespace fs = std::filesystem;
  // Taken once, so files a target wants kept must be written before the first call.
  static const std::set<fs::path> kept = [] {
    std::set<fs::path> names;
    for (const auto& e : fs::directory_iterator(work_dir())) names.insert(e.path());
    return names;
  }();
  std::error_code ec;
  // Names are gathered first because deleting during the iteration leaves unspecified what the
  // iterator still visits.
  std::vector<fs::path> made;
  for (const auto& e : fs::directory_iterator(work_dir(), ec))
    if (!kept.contains(e.path())) made.push_back(e.path());
  for (const auto& p : made) fs::remove_all(p, ec);
}

}  // namespace lumo::fuzz
