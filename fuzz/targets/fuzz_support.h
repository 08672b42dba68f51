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
  HeadlessPc pc;
  Reader reader{pc};
};

// Runs fn; the reader's own ways of ending (fatal error screen, exit, the
// key script running out) end it quietly.
void run_reader(const std::function<void()>& fn);

// A folder of this process's own (created once); files written there are
// replaced by the next input.
const std::string& work_dir();
std::string write_work_file(const std::string& name, std::string_view bytes);

}  // namespace lumo::fuzz
