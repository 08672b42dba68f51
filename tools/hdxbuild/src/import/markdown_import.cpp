#include "import/text_markup.h"
#include "import/markdown_import.h"
namespace hdx { void add_markdown_import(CLI::App&, ModuleCommands&) {} }
