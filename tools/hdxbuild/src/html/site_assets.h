// The files every site holds besides its pages.
#pragma once

#include <string_view>

namespace hdx::html {

// The search page's script: filters the index outlines as the user types.
std::string_view search_script();

}  // namespace hdx::html
