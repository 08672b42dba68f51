// hdxbuild import text DIR: every text file under a folder becomes a
// document (tabs expanded, lines longer than the window wrapped, characters
// outside code page 437 folded), every folder a menu, and an index
// "Contents" lists every file by folder.
#pragma once

#include "import/import_command.h"

namespace hdx {

void add_text_import(CLI::App& import_cmd, ModuleCommands& commands);

}  // namespace hdx
