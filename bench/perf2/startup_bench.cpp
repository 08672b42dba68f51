// Start-up over libraries of many volumes, in process on the scripted PC:
// reading the configuration and finding the entry document, which lives in
// the volume searched last, so every volume's user twin and file is looked
// for. Libraries of 200, 1000 and 2000 volumes show how it grows.
//
// The library's folder is dated an hour back, as a library installed before
// the reader starts: a folder changed within the last seconds is read again
// at each lookup, since its time cannot yet tell a later change. The volume
// files are left to settle for a few seconds too, for the same reason: the
// reader records what their directories hold only for files whose times
// can tell a later change. "startup/volumes" starts with that record kept
// from the run before, as every start after the first; "startup/unrecorded"
// with none, as the first start, which reads every directory and writes the
// record.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "hdx/library.h"
#include "platform/headless/headless_pc.h"
#include "platform/headless/scripted_run.h"
#include "reader/reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDocsPerVolume = 10;

hdx::Library many_volumes(int volumes) {
  hdx::Library lib;
  lib.entry = "Entry";
  auto& dom = lib.add_domain("bench", "Entry");
  for (int v = 1; v <= volumes; ++v) {
    auto& vol = dom.add_volume(static_cast<std::uint16_t>(v), "vol" + std::to_string(v) + ".ddb_packed");
    for (int d = 0; d < kDocsPerVolume; ++d) {
      const std::string name = "Doc" + std::to_string(v) + "x" + std::to_string(d);
      vol.add_document({.name = name, .kind = hdx::Kind::Text, .text = "[" + name + "]\n\nA short document.\n"});
    }
    // Names are looked up from the last defined volume: the first is searched last.
    if (v == 1) vol.add_document({.name = "Entry", .kind = hdx::Kind::Text, .text = "[Entry]\n\nThe entry.\n"});
  }
  return lib;
}

class LibraryFolder {
 public:
  explicit LibraryFolder(int volumes) {
    std::string pattern = (fs::temp_directory_path() / "lumo-startup-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    hdx::write_library(many_volumes(volumes), dir_);
    struct stat st {};
    if (stat(dir_.c_str(), &st) != 0) std::abort();
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec - 3600, 0}};
    if (utimensat(AT_FDCWD, dir_.c_str(), times, 0) != 0) std::abort();
    std::this_thread::sleep_for(std::chrono::seconds(4));
  }
  ~LibraryFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

const LibraryFolder& folder(int volumes) {
  static std::map<int, std::unique_ptr<LibraryFolder>> folders;
  auto& f = folders[volumes];
  if (!f) f = std::make_unique<LibraryFolder>(volumes);
  return *f;
}

// One start of the reader up to its first screen (the key loop then finds no key).
bool start_once() {
  lumo::HeadlessPc pc;
  lumo::Reader reader{pc};
  if (lumo::run_scripted([&] { reader.startup.run(lumo::Options{}); }).exited()) return false;
  return pc.screen_text().find("The entry.") != std::string::npos;
}

// The reader's state folder, the bench's own.
const fs::path& state_dir() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "lumo-startup-state-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("XDG_STATE_HOME", pattern.c_str(), 1);
    return fs::path(pattern);
  }();
  return dir;
}

void run_starts(benchmark::State& state, bool recorded) {
  const int volumes = static_cast<int>(state.range(0));
  const fs::path previous = fs::current_path();
  fs::current_path(folder(volumes).dir());
  const fs::path states = state_dir();
  if (recorded && !start_once()) state.SkipWithError("the entry document was not shown");
  for (auto _ : state) {
    if (!recorded) {
      state.PauseTiming();
      fs::remove_all(states / "lumo");
      state.ResumeTiming();
    }
    if (!start_once()) {
      state.SkipWithError("the entry document was not shown");
      break;
    }
  }
  fs::current_path(previous);
  state.SetItemsProcessed(state.iterations() * volumes);
}

void BM_Startup(benchmark::State& state) { run_starts(state, true); }
void BM_StartupUnrecorded(benchmark::State& state) { run_starts(state, false); }

BENCHMARK(BM_Startup)->Name("startup/volumes")->Arg(200)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupUnrecorded)->Name("startup/unrecorded")->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
