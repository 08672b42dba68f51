// The user's preferences, $XDG_CONFIG_HOME/lumo/lumo.toml:
//
//   resume = true                     start where the last run left off
//   cursor_follows_selection = true   the cursor on the selection
//   mouse = false                     the wheel and clicks
//   center = true                     the screen centred in a larger terminal
//                                     (false: at its top left)
//
// Read before the terminal is taken, so that what is wrong in it can be told
// on the standard error; an unknown key or a bad value is told and ignored.
// The long options override it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/control/startup.h"

namespace lumo {

struct Preferences {
  std::optional<bool> resume;
  std::optional<bool> cursor_follows_selection;
  std::optional<bool> mouse;
  std::optional<bool> center;

  // The preferences under the options given: a setting the command line
  // named (--mouse or --no-mouse), or one already away from its default,
  // wins over the file.
  void apply_to(Options& options) const;
};

// The preferences of the file's text; a line for each fault into `problems`
// ("lumo.toml: unknown key \"colour\"").
Preferences parse_preferences(std::string_view text, std::string_view file_name, std::vector<std::string>& problems);

}  // namespace lumo
