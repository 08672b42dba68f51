#include "import/text_markup.h"
#include "import/info_import.h"
namespace hdx { void add_info_import(CLI::App&, ModuleCommands&) {} }
