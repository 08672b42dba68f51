// Common services: the fatal error screen (the one way the reader stops on
// an unrecoverable failure), allocation that cannot fail silently, the
// bell, the clock wait and line reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/pc.h"
#include "reader/service/fatal_exit.h"

namespace lumo {

class Service {
 public:
  explicit Service(Pc& pc) : pc_(pc) {}

  // Where the fatal error screen goes once its report is shown.
  void set_fatal_exit(FatalExit& exit) { fatal_exit_ = &exit; }

  // The fatal error screen with the message; never returns.
  [[noreturn]] void fatal_error(std::string_view module, unsigned line, std::string_view message);
  // The fatal error screen with an empty message line; the message is for maintainers.
  [[noreturn]] void internal_error(std::string_view module, unsigned line, std::string_view message);
  [[noreturn]] void assert_failed(std::string_view expression, std::string_view module, unsigned line);
  // "Can't open file: NAME" from module service, line 497.
  [[noreturn]] void open_failed(std::string_view file_name);

  // A zeroed block of count * size bytes; a product over 16 bits, or no
  // memory, ends in "Out of memory." (se347).
  std::vector<std::uint8_t> xcalloc(std::size_t count, std::size_t size);
  // A copy of the text under the same limit (its length plus one byte).
  std::string xstrdup(std::string_view text);

  void beep();

  // Returns after count hundredths of a second have passed by the clock;
  // the passing of midnight counts as time passing.
  void pause_hundredths(std::uint16_t count);

  // One line of at most 127 characters from the stream, its trailing line
  // ends and blanks cut off; nothing at the end of the file or on an error.
  static std::optional<std::string> read_trimmed_line(InputFile& stream);

  // The error code of the fatal error screen shown last ("vu92"), or empty.
  const std::string& last_error_code() const { return last_error_code_; }
  // A line for the standard error stream, written after the fatal error
  // screen's report once the terminal has been given back (what start-up
  // looked for when the library is missing, say).
  void set_exit_note(std::string note) { exit_note_ = std::move(note); }

 private:
  Pc& pc_;
  FatalExit* fatal_exit_ = nullptr;
  std::string last_error_code_;
  std::string exit_note_;
  bool in_fatal_error_ = false;
};

}  // namespace lumo
