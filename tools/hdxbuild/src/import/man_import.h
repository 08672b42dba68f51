// `hdxbuild import man`: every installed manual page as a library.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <utility>
#include <vector>

namespace hdx {

// Adds the subcommand under `import_cmd` and pushes it and what runs it
// onto `commands`.
void add_import_man(CLI::App& import_cmd, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands);

}  // namespace hdx
