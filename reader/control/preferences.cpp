#include "reader/control/preferences.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <toml++/toml.h>

namespace lumo {

namespace {

struct Known {
  std::string_view key;
  std::optional<bool> Preferences::*field;
};

constexpr std::array<Known, 4> kKnown = {{
    {"resume", &Preferences::resume},
    {"cursor_follows_selection", &Preferences::cursor_follows_selection},
    {"mouse", &Preferences::mouse},
    {"center", &Preferences::center},
}};

}  // namespace

void Preferences::apply_to(Options& options) const {
  options.resume = options.resume || resume.value_or(false);
  options.cursor_follows = options.cursor_follows || cursor_follows_selection.value_or(false);
}

Preferences parse_preferences(std::string_view text, std::string_view file_name, std::vector<std::string>& problems) {
  Preferences prefs;
  const std::string name(file_name);
  toml::table table;
  try {
    table = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    std::ostringstream line;
    line << name << ":" << error.source().begin.line << ": " << error.description();
    problems.push_back(line.str());
    return prefs;
  }
  for (auto&& [key, value] : table) {
    const std::string_view k = key.str();
    const auto known = std::find_if(kKnown.begin(), kKnown.end(), [&](const Known& n) { return n.key == k; });
    if (known == kKnown.end()) {
      problems.push_back(name + ": unknown key \"" + std::string(k) + "\" (ignored)");
    } else if (const auto b = value.value<bool>(); b && value.is_boolean()) {
      prefs.*(known->field) = *b;
    } else {
      problems.push_back(name + ": \"" + std::string(k) + "\" is true or false (ignored)");
    }
  }
  return prefs;
}

}  // namespace lumo
