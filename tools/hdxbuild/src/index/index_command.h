// hdxbuild index LIB.cfg: writes the library's full-text index beside its
// configuration (LIB.fts), which lumo's library search uses while it matches
// the library's files.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <utility>
#include <vector>

namespace hdx {

// Adds the subcommand to `app` and what runs it to `commands`.
void add_index_command(CLI::App& app, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands);

}  // namespace hdx
