// How an importer joins the program: it adds its subcommand under `import`
// and registers what runs it.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <utility>
#include <vector>

namespace hdx {

using ModuleCommands = std::vector<std::pair<CLI::App*, std::function<int()>>>;

}  // namespace hdx
