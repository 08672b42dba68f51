// The reader's entry point: the command line and the start-up order. The
// one orderly way out is ProgramExit (reader/screen/program_exit.h).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/library_path.h"

namespace lumo {

struct Reader;

struct Options {
  std::string base_name = "lumo";
  std::string color_file_name = "colors.hdx";
  bool color_file_given = false;  // by -c
  bool retrace_wait = false;
  // Long options (long_options.cpp): each ends the program before the
  // terminal is touched.
  bool show_help = false;
  bool show_version = false;
  bool list_libraries = false;
  // On/off settings: a long option and its "--no-" form, or the preferences.
  bool resume = false;          // --resume: start at the place saved at the last exit
  bool cursor_follows = false;  // --cursor-follows: the cursor on the selection
  bool mouse = false;           // --mouse: the wheel and clicks
  bool center = true;           // --center: the screen centred in a larger terminal
  // The settings the command line named, which the preferences leave alone.
  std::vector<bool Options::*> settings_given{};
};

// The result of reading the command line: the options, or the argument that
// is an invalid option (nothing else has been looked at after it).
struct ParsedOptions {
  Options options;
  std::optional<std::string> invalid_option;
};

// Arguments that begin with "--" are long options (long_options.h). Other
// arguments that begin with "-" or "/" are options (s flips retrace
// waiting, c names the colour file), except that one beginning with "/"
// that names an existing file (as given or with ".cfg") is the library.
// Any other argument is the library base name.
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
  // Where libraries not in the current folder are looked for.
  void set_library_path(LibraryPath path) { library_path_ = std::move(path); }
  const LibraryPath& library_path() const { return library_path_; }
  const char* first_doc_name() const { return first_doc_name_.data(); }

 private:
  Reader& r_;
  // Finds the library before anything is read: on the library path when it
  // is not in the current folder, with the user's own files moved to its
  // user folder. Returns the configuration file found on the path, or
  // nothing for the current folder (or for nothing found, with the note
  // for standard error set).
  std::string locate_library();

  Options options_;
  LibraryPath library_path_;
  std::array<char, 64> first_doc_name_{};  // "**" and the entry name
};

}  // namespace lumo
