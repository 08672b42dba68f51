// hdxbuild import info [FILE|FOLDER...]: Info manuals as a library. Each
// node is a document named "manual:node" (a name cannot begin with "(",
// which the reader takes as a volume qualifier), shown under its Info name
// "(manual)node"; a node's menu is a menu of link marks, its cross
// references are links, Next, Prev and Up are the key links Alt-N, Alt-P and
// Alt-U, an index node is an index document (and "Index" gathers the
// entries of them all), and the `dir` file is the entry menu. Each manual is
// a packed volume of its own.
#pragma once

#include "import/import_command.h"

namespace hdx {

void add_info_import(CLI::App& import_cmd, ModuleCommands& commands);

}  // namespace hdx
