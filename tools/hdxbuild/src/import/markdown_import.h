#pragma once
#include "import/import_command.h"
namespace hdx {
void add_markdown_import(CLI::App& import_cmd, ModuleCommands& commands);
}
