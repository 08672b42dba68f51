// The colour file and its loading and saving.
//
//   offset  0   2   4   6   8   10  12  14  16  18
//           |main|high|help|bord|hbrd|top |bot |csel|resv|
//
// Exactly 18 bytes: the nine colour words in this order, each a 16-bit
// little-endian number; no header, no check value. A longer file is read
// for its first 18 bytes.
#include "reader/colour/colours.h"

#include <array>

#include "platform/file_replace.h"
#include "reader/reader.h"

namespace lumo {

namespace {

constexpr std::size_t kColorFileSize = 2 * kColorWords;
using ColorFileBytes = std::array<std::uint8_t, kColorFileSize>;

ColorFileBytes encode(const ColorSet& set) {
  ColorFileBytes bytes{};
  for (std::size_t k = 0; k < kColorWordMembers.size(); ++k) {
    const std::uint16_t word = set.*kColorWordMembers[k];
    bytes[2 * k] = static_cast<std::uint8_t>(word & 0xFF);
    bytes[2 * k + 1] = static_cast<std::uint8_t>(word >> 8);
  }
  return bytes;
}

void decode(const ColorFileBytes& bytes, ColorSet& set) {
  for (std::size_t k = 0; k < kColorWordMembers.size(); ++k)
    set.*kColorWordMembers[k] = static_cast<std::uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
}

}  // namespace

void Colours::load_colors(const std::string& file_name) {
  // The file is written back where it was found (in another letter case,
  // say); a file that is not there yet is made under the name given.
  file_path_ = r_.pc.files().resolve(file_name).value_or(file_name);
  InputFile file = r_.pc.files().open_read(file_name);
  if (!file) return;
  ColorFileBytes bytes{};
  if (file.read(bytes) != bytes.size()) r_.service.internal_error("color", 205, "can't read color file");
  file.close();
  decode(bytes, colors_);
}

bool Colours::save_colors() {
  const ColorFileBytes bytes = encode(colors_);
  switch (replace_file(file_path_, bytes)) {
    case ReplaceResult::written:
      return true;
    case ReplaceResult::not_regular:  // a device, a FIFO or a folder is never replaced
    case ReplaceResult::cannot_create:
      return false;
    case ReplaceResult::short_write:
      break;
  }
  r_.service.internal_error("color", 215, "can't write color file");
}

}  // namespace lumo
