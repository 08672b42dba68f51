#include "reader/control/long_options.h"

#include <array>

#include "reader/control/startup.h"

namespace lumo {

namespace {

// One line per option, in the order --help lists them.
constexpr std::array kLongOptions = {
    LongOption{"--help", "show this help and exit", [](Options& o) { o.show_help = true; }},
    LongOption{"--version", "show the version and exit", [](Options& o) { o.show_version = true; }},
    LongOption{"--list", "list every library found and its folder, and exit",
               [](Options& o) { o.list_libraries = true; }},
    LongOption{"--resume", "start where the last run of the library left off", [](Options& o) { o.resume = true; }},
    LongOption{"--cursor-follows", "keep the terminal cursor on the selection (for screen readers)",
               [](Options& o) { o.cursor_follows = true; }},
    LongOption{"--mouse", "scroll with the wheel, follow links with a click", [](Options& o) { o.mouse = true; }},
};

}  // namespace

std::span<const LongOption> long_options() { return kLongOptions; }

const LongOption* find_long_option(std::string_view argument) {
  for (const LongOption& option : kLongOptions)
    if (option.name == argument) return &option;
  return nullptr;
}

}  // namespace lumo
