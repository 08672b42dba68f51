/*
 * Reads the preferences text into optional values and lays them under the command line's options.
 * Parsing collects problems as lines of text and does not stop the program; apply_to then copies
 * only the values that were present and that the command line did not settle. Both steps go
 * through one table, so a new preference needs a field and a row there.
 */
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
  bool Options::*option;  // the setting it gives
};

constexpr std::array<Known, 4> kKnown = {{
    {"resume", &Preferences::resume, &Options::resume},
    {"cursor_follows_selection", &Preferences::cursor_follows_selection, &Options::cursor_follows},
    {"mouse", &Preferences::mouse, &Options::mouse},
    {"center", &Preferences::center, &Options::center},
}};

}  // namespace

void Preferences::apply_to(Options& options) const {
  const Options defaults;
  for (const Known& known : kKnown) {
    const std::optional<bool>& preferred = this->*known.field;
    // With --no-mouse and mouse = true in the file, the setting is found in settings_given and
    // stays false, though false is also its default.
    const bool given = std::find(options.settings_given.begin(), options.settings_given.end(), known.option) !=
                           options.settings_given.end() ||
                       options.*known.option != defaults.*known.option;
    if (preferred && !given) options.*known.option = *preferred;
  }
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
    // A syntax error gives up the whole file: no field has been set yet, so every option keeps its
    // value.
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
