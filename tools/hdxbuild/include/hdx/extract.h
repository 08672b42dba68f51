// Turning an existing library (configuration, volumes, user-document file,
// plain files) back into sources that build the same documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hdx/library.h"

namespace hdx {

struct ExtractOptions {
  bool force = false;  // write into a folder that is not empty
};

struct ExtractReport {
  std::size_t documents = 0;
  std::vector<std::string> warnings;  // what could not be carried over exactly
};

struct ReadLibrary {
  Library library;
  std::string base_name;
  std::vector<std::string> warnings;
  // Where each library document stood: (volume, offset) -> its name (UTF-8),
  // for the targets of texts kept as they stand.
  std::map<std::pair<uint16_t, uint32_t>, std::string> places;
};

// Reads a library from its configuration file and the files beside it.
// Throws BuildError for damaged files.
ReadLibrary read_library(const std::filesystem::path& config);

// A model as the files of a source folder: (path in the folder, contents),
// library.toml last.
std::vector<std::pair<std::string, std::string>> source_files(const Library& lib, const std::string& base_name);

// Writes a model as a source folder (library.toml and *.hdx files).
void write_sources(const Library& lib, const std::string& base_name, const std::filesystem::path& out);

// read_library, then write_sources.
ExtractReport extract_library(const std::filesystem::path& config, const std::filesystem::path& out,
                              const ExtractOptions& options = {});

}  // namespace hdx
