/*
 * Recognises the arguments that begin with "--" and carries them out on an Options. One table
 * serves both the matching of arguments and the usage text, so an option is added by adding its
 * line. A line holds either a function to run or a pointer to a bool member, and the null member
 * pointer is what marks an action.
 */
#include "reader/control/long_options.h"

#include <array>

#include "reader/control/startup.h"

namespace lumo {

namespace {

constexpr std::string_view kOffPrefix = "--no-";

// One line per option, in the order --help lists them.
constexpr std::array kLongOptions = {
    LongOption{"--help", "show this help and exit", [](Options& o) { o.show_help = true; }},
    LongOption{"--version", "show the version and exit", [](Options& o) { o.show_version = true; }},
    LongOption{"--list", "list every library found and its folder, and exit",
               [](Options& o) { o.list_libraries = true; }},
    LongOption{"--resume", "start where the last run of the library left off", nullptr, &Options::resume},
    LongOption{"--cursor-follows", "keep the terminal cursor on the selection (for screen readers)", nullptr,
               &Options::cursor_follows},
    LongOption{"--mouse", "scroll with the wheel, follow links with a click", nullptr, &Options::mouse},
    LongOption{"--center", "centre the screen in a larger terminal (else at its top left)", nullptr,
               &Options::center},
};

}  // namespace

std::span<const LongOption> long_options() { return kLongOptions; }

std::string long_option_spelling(const LongOption& option) {
  if (option.setting == nullptr) return std::string(option.name);
  return std::string(option.name) + ", " + std::string(kOffPrefix) + std::string(option.name.substr(2));
}

bool apply_long_option(std::string_view argument, Options& options) {
  const bool off = argument.starts_with(kOffPrefix);
  for (const LongOption& option : kLongOptions) {
    if (option.setting != nullptr) {
      const std::string_view word = option.name.substr(2);
      // The part after the prefix is compared: "--mouse" and "--no-mouse" both leave "mouse". The
      // caller has already checked for "--", so there are two characters to skip.
      if (argument.substr(off ? kOffPrefix.size() : 2) != word || !argument.starts_with("--")) continue;
      options.*option.setting = !off;
      // Noted even when the value equals the default, so that --no-mouse still wins over mouse =
      // true in the preferences.
      options.settings_given.push_back(option.setting);
      return true;
    }
    // Actions match whole, so "--no-help" is no option.
    if (option.name == argument) {
      option.apply(options);
      return true;
    }
  }
  return false;
}

}  // namespace lumo
