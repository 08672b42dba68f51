/*
 * Supplies the chunked reader with raw bytes from one open file and with LZ decoding.
 */
#include "reader/library/volume_bytes.h"

#include "reader/library/lz_decoder.h"

namespace lumo {

VolumeBytes::VolumeBytes(InputFile file, std::string name, bool packed)
    : ChunkedVolume(std::move(name), packed, kCachedChunks), file_(std::move(file)) {
  const std::int64_t size = file_.size();
  if (size < 0) fail("cannot be read");
  // open waits for this body, since during the base constructor neither file_ nor the overrides
  // here exist yet.
  open(static_cast<std::uint64_t>(size));
}

void VolumeBytes::read_file(std::uint64_t pos, std::span<std::uint8_t> to) {
  if (!file_.seek(static_cast<std::int64_t>(pos)) || file_.read(to) != to.size()) fail("read error");
}

std::optional<std::size_t> VolumeBytes::decode(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
  return lz_decode(packed, out);
}

}  // namespace lumo
