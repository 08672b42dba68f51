// What lumo --help, --version and --list write to standard output.
#pragma once

#include <string>
#include <vector>

#include "platform/library_path.h"

namespace lumo {

// The command line, every option and the keys at a glance.
std::string usage_text();

std::string version_text();

// One line per library: its name and the folder it was found in. A name
// found twice is opened from the first folder listed.
std::string library_listing(const std::vector<ListedLibrary>& libraries);

}  // namespace lumo
