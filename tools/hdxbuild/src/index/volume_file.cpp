/*
 * Supplies ChunkedVolume with bytes from a file stream and with LZ decoding; the constructor
 * measures the file and hands its size to open().
 */
#include "index/volume_file.h"

#include <algorithm>

#include "hdx/lz.h"

namespace hdx {

VolumeFile::VolumeFile(const std::filesystem::path& path, bool packed)
    : ChunkedVolume(path.string(), packed, kCachedChunks), in_(path, std::ios::binary) {
  if (!in_) fail("cannot be read");
  in_.seekg(0, std::ios::end);
  const std::streamoff size = in_.tellg();
  if (size < 0) fail("cannot be read");
  open(static_cast<std::uint64_t>(size));
}

void VolumeFile::read_file(std::uint64_t pos, std::span<std::uint8_t> to) {
  // A failed read leaves its flag set, and the seek would then do nothing.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(pos));
  in_.read(reinterpret_cast<char*>(to.data()), static_cast<std::streamsize>(to.size()));
  if (static_cast<std::size_t>(in_.gcount()) != to.size()) fail("read error");
}

std::optional<std::size_t> VolumeFile::decode(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out) {
  const auto data = lz_decompress(packed, out.size());
  // A result larger than the buffer is refused before copying; a shorter one is reported by its
  // length.
  if (!data || data->size() > out.size()) return std::nullopt;
  std::copy(data->begin(), data->end(), out.begin());
  return data->size();
}

}  // namespace hdx
