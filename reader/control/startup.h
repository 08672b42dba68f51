// The reader's entry point: the command line and the start-up order. The
// one orderly way out is ProgramExit (reader/screen/program_exit.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lumo {

struct Reader;

struct Options {
  std::string base_name = "lumo";
  std::string color_file_name = "colors.hdx";
  bool retrace_wait = false;
  bool resume = false;          // --resume: start at the place saved at the last exit
  bool cursor_follows = false;  // --cursor-follows: the cursor on the selection
};

// The result of reading the command line: the options, or the argument that
// is an invalid option (nothing else has been looked at after it).
struct ParsedOptions {
  Options options;
  std::optional<std::string> invalid_option;
};

// Arguments that begin with "-" or "/" are options (s flips retrace waiting,
// c names the colour file); any other argument is the library base name.
ParsedOptions parse_options(const std::vector<std::string>& args);

// The line written to the standard error stream for an invalid option.
std::string invalid_option_message(const std::string& argument);

class Startup {
 public:
  explicit Startup(Reader& r) : r_(r) {}

  // Brings the reader up in its fixed order and runs the command loop;
  // ends only through ProgramExit::shutdown.
  [[noreturn]] void run(const Options& options);

  const Options& options() const { return options_; }
  const char* first_doc_name() const { return first_doc_name_.data(); }

 private:
  Reader& r_;
  Options options_;
  std::array<char, 64> first_doc_name_{};  // "**" and the entry name
};

}  // namespace lumo
