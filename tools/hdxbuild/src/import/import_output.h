// Where an importer puts the library it made, and what it says about it.
// Every importer takes the same options: `-o DIR` writes the library there;
// `--install` writes it to $XDG_DATA_HOME/lumo/NAME/ (default
// ~/.local/share/lumo/NAME/), where lumo finds it by its name.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <ostream>
#include <string>

#include "hdx/library.h"

namespace hdx {

struct ImportOutput {
  std::string folder;       // -o
  bool install = false;     // --install
  std::string name;         // the library's name: its configuration is NAME.cfg
};

// Adds -o/--output and --install to an importer's subcommand; `name` is the
// default library name (man, info, ...), changed with --name.
void add_output_options(CLI::App& cmd, ImportOutput& out, std::string default_name);

// The folder the library goes to; throws BuildError when neither -o nor
// --install was given, or --install finds no home folder.
std::filesystem::path output_folder(const ImportOutput& out);

// Writes the library with base name `out.name` (all files or none) and
// returns the folder written.
std::filesystem::path write_imported_library(const Library& lib, const ImportOutput& out);

}  // namespace hdx
