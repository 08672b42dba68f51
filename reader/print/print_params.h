// The printer settings and the reader of the print parameter file.
//
// The file ("print.cfg", else "print.prm") holds one setting per line:
//
//   keyword value          # everything from "#" on is a comment
//
//   top margin 3           numbers: blanks/tabs, optional sign, decimal digits
//   dev lpt2               device: must begin with a DOS device name (or rdg)
//   pp                     switches: no value, anything after is ignored
//   bp 27 0x40 0100 0b1    code strings: bytes 1..255 in decimal, hex, octal, binary
//   x 156 27 82 51         char_codes: first code names the character
//
// Blanks inside keywords do not matter ("t o p margin", "topmargin") and a
// keyword only has to begin the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "reader/screen/screen.h"
#include "reader/service/service.h"

namespace lumo {

// A NUL-ended run of bytes 1..255 in fixed storage of N bytes.
template <std::size_t N>
struct CodeString {
  std::array<std::uint8_t, N> bytes{};

  std::string_view view() const {
    std::size_t n = 0;
    while (n < N && bytes[n] != 0) ++n;
    return {reinterpret_cast<const char*>(bytes.data()), n};
  }
  bool empty() const { return bytes[0] == 0; }
};

inline constexpr std::size_t kJobCodeSize = 40;   // job_start, job_end
inline constexpr std::size_t kLineCodeSize = 12;  // the five other code strings
inline constexpr std::size_t kCharListSize = 20;  // the list of an "x" line
inline constexpr std::size_t kDeviceSize = 12;    // 11 characters and the NUL

struct PrintParams {
  std::int16_t top_margin = 2;
  std::int16_t bottom_margin = 10;
  std::int16_t left_margin = 5;
  std::int16_t lines_per_page = 66;
  std::int16_t columns_per_line = 78;
  std::array<char, kDeviceSize> device{'p', 'r', 'n'};
  bool page_pause = false;
  bool ready_test = false;
  bool use_line_count = false;
  bool raw_print = false;
  CodeString<kJobCodeSize> job_start;
  CodeString<kJobCodeSize> job_end;
  CodeString<kLineCodeSize> start_bold;
  CodeString<kLineCodeSize> stop_bold{{' ', ' '}};
  CodeString<kLineCodeSize> at_sol;
  CodeString<kLineCodeSize> at_eol;
  CodeString<kLineCodeSize> new_line{{13, 10}};
  std::array<std::optional<std::string>, 256> char_codes;  // absent: printed as itself

  std::string_view device_name() const;
};

// The index in `line` where the keyword's value starts (its first non-blank
// character, or the end of the line), or nothing when the keyword does not
// begin the line. Blanks are skipped on both sides; A-Z match a-z.
std::optional<std::size_t> match_keyword(std::string_view line, std::string_view keyword);

// A number as the parameter file writes it: decimal, or hexadecimal after
// 0x, binary after 0b, octal after a leading 0, with an optional sign.
// `digits` tells whether any digit was read; `end` is the index after it.
struct ParsedNumber {
  long value = 0;
  bool digits = false;
  std::size_t end = 0;
};
ParsedNumber parse_code_number(std::string_view text, std::size_t from);

// Reads the parameter file into `params`; the defaults stay where the file
// is missing or says nothing.
void read_print_params(Screen& screen, Service& service, Pc& pc, PrintParams& params);

// Fills `dest` (its size is the storage size) with the codes of `value` and
// a NUL; too many codes is pr318, a code that is not 1..255 is pr326.
void parse_codes(Service& service, std::span<std::uint8_t> dest, std::string_view value);

}  // namespace lumo
