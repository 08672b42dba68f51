// The importers of documents a machine already has in files of their own:
// Info manuals, Markdown and text files, under `hdxbuild import`.
#pragma once

#include "import/import_command.h"
#include "import/info_import.h"
#include "import/markdown_import.h"
#include "import/text_import.h"

namespace hdx {

inline void add_document_importers(CLI::App& import_cmd, ModuleCommands& commands) {
  add_info_import(import_cmd, commands);
  add_markdown_import(import_cmd, commands);
  add_text_import(import_cmd, commands);
}

}  // namespace hdx
