/*
 * Registers the index subcommand and does its work when it is chosen. The folder is opened from
 * the configuration and read through a StoredLibrary, and the index is then written with the
 * stamps of the files behind it. Parsing and running are apart: the option strings are filled
 * first and read later by the stored function.
 */
#include "index/index_command.h"

#include <iostream>
#include <memory>

#include "fulltext/index/index_writer.h"
#include "fulltext/index/library_index.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"

namespace hdx {

namespace {

// Missing volumes and warnings go to standard error and leave the result at 0; a real failure
// leaves as an exception that is not caught here.
int run_index(const std::string& config, const std::string& output) {
  const LibraryFolder folder(config);
  for (const std::string& v : folder.missing_volumes())
    std::cerr << "hdxbuild: " << v << ": volume file not found; the index holds none of its documents\n";
  for (const std::string& w : folder.warnings()) std::cerr << "hdxbuild: " << w << "\n";
  const fulltext::StoredLibrary library(folder);
  const std::filesystem::path out = output.empty() ? fulltext::index_path_for(config) : std::filesystem::path(output);
  // The folder does not know by itself which plain files the library names, so the list comes from
  // the library and their stamps are taken here.
  const auto summary = fulltext::write_index(library, folder.stamps(library.plain_file_names()), out);
  std::cout << "hdxbuild: indexed " << summary.documents << (summary.documents == 1 ? " document (" : " documents (")
            << summary.words << " words) in " << out.string() << "\n";
  return 0;
}

}  // namespace

void add_index_command(CLI::App& app, std::vector<std::pair<CLI::App*, std::function<int()>>>& commands) {
  // The parser keeps references to these strings and fills them after this function has returned,
  // so the copies in the stored function keep them alive.
  auto config = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("index", "Write the library's full-text index beside its configuration (LIB.fts)");
  cmd->add_option("config", *config, "The library's configuration file (for example lumo.cfg)")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("-o,--output", *output, "Write the index to this file instead");
  commands.emplace_back(cmd, [config, output] { return run_index(*config, *output); });
}

}  // namespace hdx
