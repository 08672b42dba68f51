// What the fuzz targets share: a fresh reader over the scripted PC, a
// private folder for the files an input becomes, and the rule that a fatal
// error screen (the reader ending the process) is a normal outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/headless/headless_pc.h"
#include "reader/reader.h"

namespace lumo::fuzz {

struct FuzzReader {
  // The reader's state and preferences folders lie in the work folder.
  FuzzReader();
  FuzzReader(const FuzzReader&) = delete;
  FuzzReader& operator=(const FuzzReader&) = delete;
  // With LUMO_FUZZ_SHOW set, the screen and the error stream the input
  // ended with are written to stderr (for looking at one input).
  ~FuzzReader();

  HeadlessPc pc;
  Reader reader{pc};
};

// Runs fn; the reader's own ways of ending (fatal error screen, exit, the
// key script running out) end it quietly.
void run_reader(const std::function<void()>& fn);

// A folder of this process's own (created once, and made the current
// folder, since the reader opens its files by relative names); it is
// removed when the process ends normally. Files written there are replaced
// by the next input.
const std::string& work_dir();
std::string write_work_file(const std::string& name, std::string_view bytes);
void remove_work_file(const std::string& name);
// Removes the files of the work folder that were not there at the first
// call (the files a run made under names taken from its input).
void remove_new_work_files();

// The input as text.
inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace lumo::fuzz
