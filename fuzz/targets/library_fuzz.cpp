// A damaged volume under the whole reader: the small library with volume 1
// replaced by the input's bytes (as its plain user twin or as the packed
// volume), the reader started on it and driven by a key script, so that the
// damage is met through every command that reads documents: links, the
// window, the index search, the histories.
//
// Input: a key count n (one byte), n keys as in the keys target's single
// bytes (0x01-0x7F characters, 0x80-0xFF keys without a character), a flag
// byte (1: packed), then the volume file.
#include <array>
#include <vector>

#include "fuzz_support.h"
#include "small_library.h"

namespace {

constexpr std::array<lumo::KeyCode, 16> kSpecial{
    0x147, 0x14F, 0x149, 0x151, 0x148, 0x150, 0x141, 0x15A,  // Home End PgUp PgDn Up Down F7 Shift-F7
    0x140, 0x16F, 0x13B, 0x0D,  0x09,  0x1B,  0x141, 0x0D};  // F6 Alt-F8 F1 Enter Tab Esc F7 Enter

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  fuzz::write_small_library(fuzz::work_dir());
  if (size < 2) return 0;
  const std::size_t n = data[0];
  if (size < 2 + n) return 0;
  std::vector<KeyCode> keys;
  for (std::size_t i = 1; i <= n; ++i)
    keys.push_back(data[i] < 0x80 ? KeyCode{data[i]} : kSpecial[data[i] % kSpecial.size()]);
  const bool packed = (data[1 + n] & 1) != 0;
  const std::string_view volume = fuzz::as_text(data + 2 + n, size - 2 - n);
  if (packed) {
    fuzz::remove_work_file("man1.usr");
    fuzz::write_work_file("man1.ddb_packed", volume);
  } else {
    fuzz::write_work_file("man1.usr", volume);  // the user twin is read in place of the volume
  }

  fuzz::run_small_library(keys);
  return 0;
}
