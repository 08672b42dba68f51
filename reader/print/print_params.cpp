/*
 * Reads the printer settings file into PrintParams. read_print_params() strips comments and blank
 * lines, and read_setting_line() finds the keyword with match_keyword() and lets apply_setting()
 * store what follows it. Plain numbers go through parse_setting_number(), which accepts whatever
 * comes, while printer codes go through parse_codes() and parse_code_number(), where a bad value
 * is a fatal error. An unknown line only brings a warning, and reading goes on. Settings are
 * stored as they are met, so a later line overrides an earlier one.
 */
#include "reader/print/print_params.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

// What reading the settings reports to: warnings on the message line, faults
// on the fatal error screen.
struct ParamReader {
  Screen& screen;
  Service& service;
};

constexpr std::string_view kInvalidLine = "Invalid line in print.prm file:";

// clang-format off
enum class Setting {
  top_margin, bottom_margin, left_margin, lines_per_page, columns_per_line, device,
  page_pause, no_ready_test, ready_test, use_line_count, raw_print,
  job_start, job_end, start_bold, stop_bold, at_sol, at_eol, new_line, char_code,
};

struct Keyword {
  std::string_view text;
  Setting setting;
};

// Tried in this order; the first keyword that begins the line decides.
constexpr auto kKeywords = std::to_array<Keyword>({
    {"top margin", Setting::top_margin},       {"tm", Setting::top_margin},
    {"bottom margin", Setting::bottom_margin}, {"bm", Setting::bottom_margin},
    {"left margin", Setting::left_margin},     {"lm", Setting::left_margin},
    {"lines per page", Setting::lines_per_page}, {"pl", Setting::lines_per_page},
    {"lpp", Setting::lines_per_page},
    {"columns per line", Setting::columns_per_line}, {"cpl", Setting::columns_per_line},
    {"page width", Setting::columns_per_line}, {"pw", Setting::columns_per_line},
    {"print device", Setting::device},         {"dev", Setting::device},
    {"page pause", Setting::page_pause},       {"pp", Setting::page_pause},
    {"no ready test", Setting::no_ready_test}, {"nrt", Setting::no_ready_test},
    {"test printer ready", Setting::ready_test}, {"tpr", Setting::ready_test},
    {"use line count", Setting::use_line_count}, {"ulc", Setting::use_line_count},
    {"raw print", Setting::raw_print},
    {"bp", Setting::job_start},                {"ep", Setting::job_end},
    {"start bold", Setting::start_bold},       {"bh", Setting::start_bold},
    {"stop bold", Setting::stop_bold},         {"eh", Setting::stop_bold},
    {"at sol", Setting::at_sol},               {"bl", Setting::at_sol},
    {"at eol", Setting::at_eol},               {"el", Setting::at_eol},
    {"new line", Setting::new_line},           {"nl", Setting::new_line},
    {"x", Setting::char_code},
});
// clang-format on

// The values a device setting may begin with; anything else is refused.
constexpr std::array<std::string_view, 8> kDevicePrefixes{"prn", "lpt1", "lpt2", "lpt3", "aux", "com1", "rdg", "com2"};

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// A decimal number as a 16-bit program reads it: blanks and tabs, a sign,
// digits up to the first other character; no digits is 0. The value wraps
// at 16 bits instead of being range-checked, as the settings are taken as
// they come.
std::int16_t parse_setting_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank_or_tab(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint16_t value = 0;
  // Wraps at each digit: "70000" ends as 70000 - 65536 = 4464, and "40000" comes back as -25536
  // once it is made signed.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
  if (negative) value = static_cast<std::uint16_t>(0u - value);
  return static_cast<std::int16_t>(value);
}

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above every base in use, so a loop that tests for a digit below its base stops here.
  return 99;
}

bool set_device(PrintParams& p, std::string_view value) {
  bool known = false;
  for (const auto prefix : kDevicePrefixes) known = known || prefix_match(value, prefix);
  if (!known) return false;
  // Clears the whole array first, so that no tail of a longer earlier name is left behind the new
  // one.
  p.device.fill('\0');
  copy_until(value, p.device, " \r\n");
  return true;
}

void set_char_code(const ParamReader& r, PrintParams& p, std::string_view value) {
  CodeString<kCharListSize> list;
  parse_codes(r.service, list.bytes, value);
  const std::string_view codes = list.view();
  if (codes.empty()) return;  // a bare "x" names no character
  // The first code picks the character and the rest replace it: "x 65 66 67" prints character 65
  // as the bytes 66 67. The cast keeps codes above 127 from becoming negative indexes.
  p.char_codes[static_cast<std::uint8_t>(codes[0])] = r.service.xstrdup(codes.substr(1));
}

// Stores the value of one setting; false when the value is refused, so the
// following keywords are tried.
bool apply_setting(const ParamReader& r, PrintParams& p, Setting setting, std::string_view value) {
  switch (setting) {
    case Setting::top_margin:
      p.top_margin = parse_setting_number(value);
      break;
    case Setting::bottom_margin:
      p.bottom_margin = parse_setting_number(value);
      break;
    case Setting::left_margin:
      p.left_margin = parse_setting_number(value);
      break;
    case Setting::lines_per_page:
      p.lines_per_page = parse_setting_number(value);
      break;
    case Setting::columns_per_line:
      p.columns_per_line = parse_setting_number(value);
      break;
    case Setting::device:
      // The one setting that can refuse its value; the others end in true, and the on/off settings
      // ignore whatever follows the keyword.
      return set_device(p, value);
    case Setting::page_pause:
      p.page_pause = true;
      break;
    case Setting::no_ready_test:
      p.ready_test = false;
      break;
    case Setting::ready_test:
      p.ready_test = true;
      break;
    case Setting::use_line_count:
      p.use_line_count = true;
      break;
    case Setting::raw_print:
      p.raw_print = true;
      break;
    case Setting::job_start:
      parse_codes(r.service, p.job_start.bytes, value);
      break;
    case Setting::job_end:
      parse_codes(r.service, p.job_end.bytes, value);
      break;
    case Setting::start_bold:
      parse_codes(r.service, p.start_bold.bytes, value);
      break;
    case Setting::stop_bold:
      parse_codes(r.service, p.stop_bold.bytes, value);
      break;
    case Setting::at_sol:
      parse_codes(r.service, p.at_sol.bytes, value);
      break;
    case Setting::at_eol:
      parse_codes(r.service, p.at_eol.bytes, value);
      break;
    case Setting::new_line:
      parse_codes(r.service, p.new_line.bytes, value);
      break;
    case Setting::char_code:
      set_char_code(r, p, value);
      break;
  }
  return true;
}

void read_setting_line(const ParamReader& r, PrintParams& p, std::string_view line) {
  for (const auto& keyword : kKeywords) {
    const auto value_at = match_keyword(line, keyword.text);
    // A refused value does not end the search. "dev xyz" matches "dev", is turned down by
    // set_device(), fits no later keyword and so ends in the warning.
    if (value_at && apply_setting(r, p, keyword.setting, line.substr(*value_at))) return;
  }
  std::string warning(kInvalidLine);
  warning += ' ';
  warning += line.substr(0, 25);
  r.screen.show_message(warning);
  r.service.pause_hundredths(300);
}

}  // namespace

// The bounded length also holds for a name that fills the array without a NUL.
std::string_view PrintParams::device_name() const { return {device.data(), strnlen(device.data(), device.size())}; }

// Returns where the value starts in the line, or nothing when the keyword does not begin it.
// Blanks are skipped on both sides and case is ignored, so "Top Margin 5" and "topmargin 5" both
// match "top margin"; the first gives 11, the index of the "5". Tabs are not skipped. No word end
// is required either: "tm5" matches "tm" with the value "5".
std::optional<std::size_t> match_keyword(std::string_view line, std::string_view keyword) {
  std::size_t li = 0;
  std::size_t ki = 0;
  for (;;) {
    while (li < line.size() && line[li] == ' ') ++li;
    while (ki < keyword.size() && keyword[ki] == ' ') ++ki;
    // Tested before the end of the line, so that a keyword without a value, such as "pp", still
    // matches.
    if (ki == keyword.size()) return li;
    if (li == line.size() || ascii_lower(line[li]) != ascii_lower(keyword[ki])) return std::nullopt;
    ++li;
    ++ki;
  }
}

// Reads one number from `from` on and reports where it stopped, so that the caller can carry on
// from there. "27", "0x1B", "033" and "0b11011" all give 27. Without any digit, `digits` stays
// false and the value is 0.
ParsedNumber parse_code_number(std::string_view text, std::size_t from) {
  constexpr long kCeiling = 100000;  // far above 255; keeps long runs of digits from overflowing
  ParsedNumber n;
  std::size_t i = from;
  while (i < text.size() && is_blank_or_tab(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    const char mark = text[i + 1];
    // The prefix counts only when a digit of its base follows. Otherwise the leading 0 is read as
    // octal and reading stops at the letter: "0x" gives 0 with `end` at the "x".
    if ((mark == 'x' || mark == 'X') && i + 2 < text.size() && digit_value(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    } else if ((mark == 'b' || mark == 'B') && i + 2 < text.size() && digit_value(text[i + 2]) < 2) {
      base = 2;
      i += 2;
    } else {
      base = 8;
    }
  }
  for (; i < text.size() && digit_value(text[i]) < base; ++i) {
    n.digits = true;
    // Capped at every step, so the next multiplication by at most 16 stays far inside a long, and
    // the result is still too large to pass as a code.
    n.value = std::min(kCeiling, n.value * base + digit_value(text[i]));
  }
  if (negative) n.value = -n.value;
  n.end = i;
  return n;
}

void parse_codes(Service& service, std::span<std::uint8_t> dest, std::string_view value) {
  // Without this case, size() - 1 below would wrap around to a huge limit.
  if (dest.empty()) service.fatal_error("print", 315, kInvalidLine);
  std::size_t stored = 0;
  std::size_t i = 0;
  for (;;) {
    // One byte stays for the NUL, and the limit is checked before looking
    // for another code: storage of n bytes takes n - 2 codes.
    if (stored == dest.size() - 1) service.fatal_error("print", 318, kInvalidLine);
    while (i < value.size() && is_blank_or_tab(value[i])) ++i;
    if (i == value.size()) break;
    const ParsedNumber n = parse_code_number(value, i);
    // A 0 is refused as well, since it would look like the NUL that ends the list. Stray text has
    // no digits and fails here too: "1B" gives 1, then stops at the "B".
    if (!n.digits || n.value < 1 || n.value > 255) service.fatal_error("print", 326, kInvalidLine);
    dest[stored++] = static_cast<std::uint8_t>(n.value);
    // Codes need no blank between them when a sign parts them: "65+66" stores 65 and 66.
    i = n.end;
  }
  // An empty value arrives here with nothing stored and leaves an empty list, replacing any
  // earlier one.
  dest[stored] = 0;
}

void read_print_params(Screen& screen, Service& service, Pc& pc, PrintParams& params) {
  const ParamReader r{screen, service};
  InputFile file = pc.files().open_read("print.cfg");
  // Tried only when print.cfg does not open; the two are not merged. With neither, params keeps
  // the values it came with.
  if (!file) file = pc.files().open_read("print.prm");
  if (!file) return;
  while (const auto got = Service::read_trimmed_line(file)) {
    std::string_view line = *got;
    // Cuts at the first "#" wherever it stands, even inside a value, so a value cannot contain
    // one.
    if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Must come before the keyword search, which would warn about a line that held only a comment.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    read_setting_line(r, params, line);
  }
  file.close();
}

}  // namespace lumo
