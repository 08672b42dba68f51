// The Linux long options of lumo: arguments that begin with "--". Each is
// one line of the table in long_options.cpp, which also gives --help its
// text; the one-letter options (-s, -c) are read by parse_options.
//
// An option is either an action (--help) or an on/off setting, which the
// preferences file can also give: "--mouse" then stands for the pair
// --mouse / --no-mouse, and what the command line says wins over the file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumo {

struct Options;

struct LongOption {
  std::string_view name;  // "--help"; for a setting its on form, "--mouse"
  std::string_view help;  // its line in the usage text
  void (*apply)(Options&) = nullptr;  // an action; else
  bool Options::*setting = nullptr;   // the setting it turns on, and off with "--no-"
};

std::span<const LongOption> long_options();

// How the option is listed in the usage text: "--help", "--mouse, --no-mouse".
std::string long_option_spelling(const LongOption& option);

// Applies the option spelled exactly `argument` (a setting given this way is
// noted in Options::settings_given); false when there is no such option.
bool apply_long_option(std::string_view argument, Options& options);

}  // namespace lumo
