#pragma once
#include "import/import_command.h"
namespace hdx {
void add_info_import(CLI::App& import_cmd, ModuleCommands& commands);
}
