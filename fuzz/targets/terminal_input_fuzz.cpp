// The terminal's bytes through the key decoder, then what it decodes (keys
// and mouse reports, the reports put on cells of the screen) through the
// reader on the small library. The decoder must take any bytes at any pace
// without a crash or a report outside the numbers it accepts; the reader
// must take any click or notch in any state.
//
// Input: runs of bytes, each run preceded by one byte of milliseconds that
// pass before it comes (0-255) and one byte of its length.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"
#include "small_library.h"

namespace {

constexpr std::size_t kMaxInputs = 400;
constexpr int kLargestReportNumber = 65535;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  fuzz::write_small_library(fuzz::work_dir());
  KeyDecoder decoder;
  KeyDecoder::Millis now = 0;
  std::vector<Input> inputs;
  const auto take = [&] {
    while (const auto input = decoder.next_input(now)) {
      if (const MouseEvent* m = std::get_if<MouseEvent>(&*input)) {
        if (m->row < 0 || m->col < 0 || m->row >= kLargestReportNumber || m->col >= kLargestReportNumber) std::abort();
        MouseEvent on_screen = *m;
        on_screen.row %= kScreenRows;
        on_screen.col %= kScreenCols;
        inputs.push_back(on_screen);
      } else {
        inputs.push_back(*input);
      }
    }
  };
  std::size_t i = 0;
  while (i + 2 <= size) {
    now += data[i];
    const std::size_t length = std::min<std::size_t>(data[i + 1], size - i - 2);
    decoder.feed(std::string_view(reinterpret_cast<const char*>(data + i + 2), length), now);
    i += 2 + length;
    take();
  }
  now += 10 * KeyDecoder::kEscapeWait;
  take();
  if (decoder.holds_bytes()) std::abort();  // after the wait every byte has been decided
  if (inputs.size() > kMaxInputs) inputs.resize(kMaxInputs);
  fuzz::run_small_library(inputs);
  return 0;
}
