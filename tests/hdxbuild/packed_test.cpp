/*
 * Checks the packed container from outside: generated text goes through pack_volume or
 * PackedVolumeWriter, and the result is unpacked by the probe, read through its position table, or
 * compared byte for byte between the two ways of writing. Volumes holding a chunk of noise must
 * end in a BuildError that names the chunk. The known values of name_hash are pinned at the end.
 */
#include <gtest/gtest.h>

#include <random>

#include "hdx/format.h"
#include "hdx/library.h"
#include "hdx/lz.h"
#include "packed_writer.h"
#include "volume_probe.h"

namespace {

std::vector<uint8_t> text(std::size_t n) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += "Line " + std::to_string(i % 97) + " of the packed volume.\r\n";
  s.resize(n);
  return {s.begin(), s.end()};
}

TEST(PackedContainer, RoundTripsAtChunkEdges) {
  for (std::size_t n : {1u, 12u, 8191u, 8192u, 8193u, 3u * 8192u + 5u}) {
    SCOPED_TRACE(n);
    const auto logical = text(n);
    const auto packed = hdx::pack_volume(logical);
    EXPECT_EQ(probe::unpack(packed), logical);
    const std::size_t chunks = (n + 8191) / 8192;
    // The first table entry is where chunk 0's record starts, which is also the table's own size:
    // one four-byte entry per chunk and one for the end. A volume of 8193 bytes has 2 chunks, so
    // 12. The entry is little-endian, hence the four bytes are turned round for be32.
    EXPECT_EQ(probe::be32(std::vector<uint8_t>{packed[3], packed[2], packed[1], packed[0]}, 0), 4 * (chunks + 1));
  }
}

TEST(PackedContainer, EveryRecordDecodesInPlaceInTheReadersBuffer) {
  // Text with a stretch of rarely matching bytes near the end of each chunk.
  std::mt19937 rng(5);
  auto logical = text(5 * 8192);
  // A literal takes nine bits, so 150 of them near the end consume about 19 bytes more than they
  // produce. That surplus is what an in-place decoder needs beyond the 8192 bytes of output; the
  // limit of 8216 leaves 24.
  for (std::size_t k = 0; k < 5; ++k)
    for (std::size_t i = 8192 * k + 8000; i < 8192 * k + 8150; ++i) logical[i] = uint8_t('a' + rng() % 26);
  const auto packed = hdx::pack_volume(logical);
  for (std::size_t k = 0; k < 5; ++k) {
    const uint32_t pos = uint32_t(packed[4 * k]) | uint32_t(packed[4 * k + 1]) << 8 | uint32_t(packed[4 * k + 2]) << 16;
    const uint32_t end =
        uint32_t(packed[4 * k + 4]) | uint32_t(packed[4 * k + 5]) << 8 | uint32_t(packed[4 * k + 6]) << 16;
    const std::span<const uint8_t> data(packed.data() + pos + 12, end - pos - 12);
    EXPECT_LE(hdx::lz_inplace_size(data), 8216u) << "chunk " << k;
  }
  EXPECT_EQ(probe::unpack(packed), logical);
}

TEST(PackedContainer, RefusesChunksThatDoNotShrink) {
  std::mt19937 rng(9);
  std::vector<uint8_t> noise(9000);
  for (auto& b : noise) b = uint8_t(rng());
  try {
    hdx::pack_volume(noise, "noise.ddb_packed");
    FAIL() << "no error";
  } catch (const hdx::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("noise.ddb_packed: chunk 0"), std::string::npos) << e.what();
  }
}

TEST(PackedContainer, WrittenInPiecesAndBatchesLikeWhole) {
  // A volume given to the writer in pieces of every size, compressed in
  // batches of a few chunks, is the container pack_volume makes of it whole.
  std::mt19937 rng(3);
  for (const std::size_t n : {std::size_t{0}, std::size_t{100}, 3 * hdx::kChunkSize, 11 * hdx::kChunkSize + 77}) {
    const auto logical = text(n);
    const auto whole = hdx::pack_volume(logical);
    for (const std::size_t batch : {1u, 3u, 4u}) {
      SCOPED_TRACE(std::to_string(n) + " bytes, batches of " + std::to_string(batch));
      hdx::PackedVolumeWriter writer("v.ddb_packed", batch);
      for (std::size_t at = 0; at < n;) {
        // A piece can be empty or reach across a chunk's edge, so the writer has to carry a
        // partial chunk from one append to the next.
        const std::size_t piece = std::min<std::size_t>(n - at, rng() % (2 * hdx::kChunkSize));
        writer.append(std::span(logical).subspan(at, piece));
        at += piece;
      }
      EXPECT_EQ(writer.finish(), whole);
      // The same container as the pieces a file is written from.
      hdx::PackedVolumeWriter pieces_writer("v.ddb_packed", batch);
      pieces_writer.append(logical);
      const hdx::PackedContainer container = pieces_writer.finish_pieces();
      std::vector<uint8_t> joined;
      for (const auto& piece : container.pieces()) joined.insert(joined.end(), piece.begin(), piece.end());
      EXPECT_EQ(joined, whole);
      EXPECT_EQ(container.size(), whole.size());
    }
  }
}

TEST(PackedContainer, NamesTheChunkThatDoesNotShrinkInALaterBatch) {
  std::mt19937 rng(9);
  // In batches of two, chunk 5 is the second of the third batch. The error must still count from
  // the volume's start: 5 * 8192 = 40960.
  auto logical = text(7 * hdx::kChunkSize);
  for (std::size_t i = 5 * hdx::kChunkSize; i < 6 * hdx::kChunkSize; ++i) logical[i] = uint8_t(rng());
  hdx::PackedVolumeWriter writer("v.ddb_packed", 2);
  try {
    writer.append(logical);
    writer.finish();
    FAIL() << "no error";
  } catch (const hdx::BuildError& e) {
    EXPECT_NE(std::string(e.what()).find("v.ddb_packed: chunk 5 (logical bytes 40960 on)"), std::string::npos)
        << e.what();
  }
}

TEST(NameHash, KnownValues) {
  EXPECT_EQ(hdx::name_hash(""), 0);
  EXPECT_EQ(hdx::name_hash("a"), 2306);
  EXPECT_EQ(hdx::name_hash("abc"), 9321);
  EXPECT_EQ(hdx::name_hash("ABC"), 9321);
  EXPECT_EQ(hdx::name_hash("index"), 2813);
}

}  // namespace
