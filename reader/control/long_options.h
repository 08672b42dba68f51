// The Linux long options of lumo: arguments that begin with "--". Each is
// one line of the table in long_options.cpp, which also gives --help its
// text; the one-letter options (-s, -c) are read by parse_options.
#pragma once

#include <span>
#include <string_view>

namespace lumo {

struct Options;

struct LongOption {
  std::string_view name;  // "--help"
  std::string_view help;  // its line in the usage text
  void (*apply)(Options&);
};

std::span<const LongOption> long_options();

// The option spelled exactly `argument`, or nullptr.
const LongOption* find_long_option(std::string_view argument);

}  // namespace lumo
