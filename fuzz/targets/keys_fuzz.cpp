// Key scripts over the small library: the reader's start-up on the scripted
// PC with the keys the input spells, until the script runs out or the
// reader ends. Any key in any state must be handled: no crash, no loop, no
// garbage on the screen.
//
// Input byte b:
//   0x01-0x7F   that character key (letters, digits, Enter 13, Esc 27, Tab 9)
//   0x80-0xFF   a key without a character, from the table below
//   0x00        the next two bytes are a key code as they stand (big-endian)
#include <array>
#include <vector>

#include "fuzz_support.h"
#include "small_library.h"

namespace {

// The keys of the key table without a character, the bound and free
// function keys, and a few that nothing takes.
constexpr std::array<lumo::KeyCode, 32> kSpecial{
    0x147, 0x14F, 0x149, 0x151, 0x148, 0x150, 0x14B, 0x14D,  // Home End PgUp PgDn arrows
    0x141, 0x141, 0x141, 0x15A, 0x13F, 0x158, 0x140, 0x16F,  // F7 Shift-F7 F5 Shift-F5 F6 Alt-F8
    0x170, 0x171, 0x12D, 0x12F, 0x15D, 0x144, 0x13B, 0x13C,  // Alt-F9 Alt-F10 Alt-X Alt-V Shift-F10 F10 F1 F2
    0x13D, 0x13E, 0x143, 0x142, 0x153, 0x10F, 0x185, 0x177}; // F3 F4 F9 F8 Del Shift-Tab F11 Ctrl-Home

constexpr std::size_t kMaxKeys = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  fuzz::write_small_library(fuzz::work_dir());
  static const bool printer = [] {
    // Printed documents go to a file of the work folder.
    fuzz::write_work_file("print.cfg", "dev prnout\n");
    return true;
  }();
  (void)printer;

  std::vector<KeyCode> keys;
  for (std::size_t i = 0; i < size && keys.size() < kMaxKeys; ++i) {
    const std::uint8_t b = data[i];
    if (b == 0) {
      if (i + 2 >= size) break;
      keys.push_back(static_cast<KeyCode>(data[i + 1] << 8 | data[i + 2]));
      i += 2;
    } else if (b < 0x80) {
      keys.push_back(b);
    } else {
      keys.push_back(kSpecial[b % kSpecial.size()]);
    }
  }

  fuzz::run_small_library(keys);
  return 0;
}
