#include "reader/service/service.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "build_stamp.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {
constexpr std::size_t kLimit16 = 0xFFFF;
constexpr std::uint32_t kHundredthsPerDay = 8640000;
}  // namespace

void Service::fatal_error(std::string_view module, unsigned line, std::string_view message) {
  if (in_fatal_error_) pc_.exit_process(1);  // a failure while reporting one
  in_fatal_error_ = true;

  // The module name is cut at its first "." and at 39 characters; its first
  // two characters and the line number make the error code.
  std::array<char, 40> cut{};
  copy_until(module, cut, ".");
  const std::string_view cut_name(cut.data(), strnlen(cut.data(), cut.size()));
  const std::string_view code_letters = cut_name.substr(0, 2);
  last_error_code_ = std::string(code_letters) + std::to_string(static_cast<std::uint16_t>(line));

  std::string report(25, '\n');
  std::string text = "\n\nError code: " + last_error_code_ + " " + stamp::kBuildDate + " " + stamp::kBuildTime +
                     "\n\n" + std::string(message) + "\n\nCannot continue.\n\n" +
                     "For further assistance, please note\nthe error code and error message\n"
                     "and contact your vendor.\n\nPress any key to exit program.\n\n";
  report += text;
  pc_.console_write(report);
  pc_.keep_exit_report(text.substr(2) + exit_note_);
  if (fatal_exit_ != nullptr) fatal_exit_->after_fatal_report();
  pc_.exit_process(1);
  std::abort();  // exit_process never returns; this tells the compiler so
}

void Service::internal_error(std::string_view module, unsigned line, std::string_view message) {
  (void)message;  // for the maintainers reading the code; the user sees the code only
  fatal_error(module, line, "");
}

void Service::assert_failed(std::string_view expression, std::string_view module, unsigned line) {
  internal_error(module, line, expression);
}

void Service::open_failed(std::string_view file_name) {
  // The message is built in 128 characters; a longer name is cut.
  std::string message = "Can't open file: " + std::string(file_name);
  if (message.size() > 127) message.resize(127);
  fatal_error("service", 497, message);
}

std::vector<std::uint8_t> Service::xcalloc(std::size_t count, std::size_t size) {
  if (count > kLimit16 || size > kLimit16 || count * size > kLimit16) fatal_error("service", 347, "Out of memory.");
  return std::vector<std::uint8_t>(count * size, 0);
}

std::string Service::xstrdup(std::string_view text) {
  xcalloc(text.size() + 1, 1);  // the same limit as the block it came from
  return std::string(text);
}

void Service::beep() { pc_.console_write("\a"); }

void Service::pause_hundredths(std::uint16_t count) {
  pc_.present();
  const std::uint32_t start = pc_.hundredths_since_midnight();
  for (;;) {
    const std::uint32_t now = pc_.hundredths_since_midnight();
    const std::uint32_t passed = now >= start ? now - start : now + kHundredthsPerDay - start;
    if (passed >= count) return;
  }
}

std::optional<std::string> Service::read_trimmed_line(InputFile& stream) {
  std::array<char, 128> buffer{};
  if (!stream.read_line(buffer)) return std::nullopt;
  const std::string_view line(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return std::string(trim_line_end(line));
}

}  // namespace lumo
