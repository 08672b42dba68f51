// The `hdxbuild html` command: a library as a static web site.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <utility>
#include <vector>

namespace hdx::html {

// Adds the subcommand to `app` and what runs it to `commands`.
void add_html_command(CLI::App& app, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands);

}  // namespace hdx::html
