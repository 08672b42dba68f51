// hdxbuild import markdown DIR: the CommonMark files under a folder as a
// library. Every file is a document wrapped at 78 columns, every folder a
// menu of its subfolders and files with its README.md (else index.md) as the
// menu's own text, relative links between the files are links, and the index
// "Index" lists every heading by file and level.
#pragma once

#include "import/import_command.h"

namespace hdx {

void add_markdown_import(CLI::App& import_cmd, ModuleCommands& commands);

}  // namespace hdx
