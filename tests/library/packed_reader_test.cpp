// The packed file layer: reads at logical positions across chunks, the chunk
// caches, and damaged containers.

#include <gtest/gtest.h>

#include "reader/library/file_layer.h"
#include "tests/library/library_fixture.h"

namespace lumo {
namespace {

using testing::put_le16;
using testing::put_le32;

// These tests call the file layer directly, without docids or an open document. Positions given to
// read are logical, counted in the unpacked contents, and handle keeps the file open between
// reads.
class PackedFile : public ::testing::Test, public testing::LibraryFixture {
 protected:
  // Writes the packed file and opens it for packed reads.
  void open(const std::string& bytes) {
    write("v.ddb_packed", bytes);
    handle.file = t.pc.files().open_read("v.ddb_packed");
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(handle.is_open());
    layer().reset_volume_state();
    layer().set_packed(true);
  }
  FileLayer& layer() { return library().file_layer(); }
  std::string read(std::size_t count, std::int64_t position) {
    std::string out(count, '\0');
    // Each read must deliver the full count, so a short read fails the test here. It is an EXPECT
    // because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(layer().packed_read(handle.file, reinterpret_cast<std::uint8_t*>(out.data()), count, position), count);
    return out;
  }
  std::string code_of_read(std::size_t count, std::int64_t position) {
    return testing::fatal_code_of(t, [&] { read(count, position); });
  }

  DocHandle handle;
};

// These are 33768 bytes: chunks 0 to 3 are full, and chunk 4 holds the last 1000.
const std::string kContents = testing::pattern_bytes(4 * 8192 + 1000, 9);

TEST_F(PackedFile, ReadsAcrossChunksDecodeEachChunkOnce) {
  open(testing::pack(kContents));
  const auto decoded = [&] { return layer().chunks_decoded(); };
  // Bytes 8150 to 8249 are 42 from the end of chunk 0 and 58 from the start of chunk 1, hence two
  // decodes.
  EXPECT_EQ(read(100, 8192 - 42), kContents.substr(8192 - 42, 100));
  EXPECT_EQ(decoded(), 2u);
  EXPECT_EQ(read(100, 8192 + 8), kContents.substr(8192 + 8, 100));
  EXPECT_EQ(decoded(), 2u);  // chunk 1 is still decoded
  // One byte of chunk 0 and all of chunks 1 and 2 make three chunks, the most a single read may
  // touch.
  EXPECT_EQ(read(1 + 2 * 8192, 8191), kContents.substr(8191, 1 + 2 * 8192));
  EXPECT_EQ(read(1000, 4 * 8192), kContents.substr(4 * 8192));  // the short last chunk
  // Position 40960 is beyond the 33768 bytes, yet a read of nothing there is no error.
  EXPECT_EQ(read(0, 5 * 8192), "");
}

TEST_F(PackedFile, SteppingThroughDecodesEveryChunkOnce) {
  open(testing::pack(kContents));
  std::string all;
  for (std::size_t pos = 0; pos < kContents.size(); pos += 4096)
    all += read(std::min<std::size_t>(4096, kContents.size() - pos), static_cast<std::int64_t>(pos));
  EXPECT_EQ(all, kContents);
  // The loop makes nine reads. The second one in each full chunk is served from the bytes already
  // decoded, which leaves five decodes.
  EXPECT_EQ(layer().chunks_decoded(), 5u);
}

TEST_F(PackedFile, AFourthChunkIsTooMany) {
  open(testing::pack(kContents));
  // This is one byte more than the three-chunk read that works: it ends on byte 24576, the first
  // of chunk 3. The limit is on chunks touched, not on bytes.
  EXPECT_EQ(code_of_read(2 + 2 * 8192, 8191), "vu486");
}

TEST_F(PackedFile, ReadingPastTheDecodedBytesIsADiskError) {
  open(testing::pack(kContents));
  EXPECT_EQ(code_of_read(1001, 4 * 8192), "vu376");
}

TEST_F(PackedFile, PositionsNoFileCanHold) {
  open(testing::pack(kContents));
  EXPECT_EQ(code_of_read(10, -1), "vu523");
}

// A packed file with one change, and the error code reading chunk 1 gives.
struct Damage {
  const char* what;
  // Being a plain function pointer, it takes only lambdas without captures, so each change works
  // from its argument and the namespace constants.
  void (*apply)(std::string& file);
  const char* code;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.what; }

// WithParamInterface is added on its own because PackedFile already derives from Test;
// TestWithParam would bring in a second Test base.
class DamagedRecord : public PackedFile, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedRecord, StopsTheReader) {
  std::string file = testing::pack(kContents);
  GetParam().apply(file);
  open(file);
  // Position 8197 lies in chunk 1, so the read depends on table entries 1 and 2 and on record 1,
  // the places the cases change.
  EXPECT_EQ(code_of_read(10, 8192 + 5), GetParam().code) << GetParam().what;
}

// The positions are taken from an undamaged file, and the test packs the same contents again. Keep
// these constants in this order after kContents, since each is initialised from an earlier one.
const std::string kPacked = testing::pack(kContents);
const std::uint32_t kRecord1 = testing::record_position(kPacked, 1);
const std::uint32_t kRecord2 = testing::record_position(kPacked, 2);

// The table has 4-byte entries, so entry 1 is at byte 4, and entry 2 at byte 8 marks where record
// 1 ends. A record holds its file position at +0, its length at +4, its logical position at +6,
// its unpacked length at +10 and its data from +12. A change to one field must leave the others
// alone, or a different check may answer first.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    ::testing::Values(
        Damage{"stored file position wrong", [](std::string& f) { put_le32(f, kRecord1, kRecord1 + 1); }, "vu424"},
        Damage{"stored record length wrong",
               [](std::string& f) { put_le16(f, kRecord1 + 4, static_cast<std::uint16_t>(kRecord2 - kRecord1 + 1)); },
               "vu424"},
        Damage{"table entry points elsewhere", [](std::string& f) { put_le32(f, 4, kRecord1 + 2); }, "vu424"},
        Damage{"record shorter than a header", [](std::string& f) { put_le32(f, 8, kRecord1 + 5); }, "vu424"},
        Damage{"logical position of another chunk", [](std::string& f) { put_le32(f, kRecord1 + 6, 0); }, "vu427"},
        Damage{"unpacked length one more than decoded", [](std::string& f) { put_le16(f, kRecord1 + 10, 8193); },
               "vu465"},
        Damage{"unpacked length one less than decoded", [](std::string& f) { put_le16(f, kRecord1 + 10, 8191); },
               "vu465"},
        Damage{"match before the chunk start",
               [](std::string& f) {
                 // The first group of a chunk begins with a literal; make it a match.
                 f[kRecord1 + 12] = static_cast<char>(f[kRecord1 + 12] & ~1);
               },
               "vu465"},
        Damage{"file ends inside the record", [](std::string& f) { f.resize(kRecord1 + 100); }, "vu376"},
        Damage{"table entry past any file position", [](std::string& f) { put_le32(f, 4, 0x90000000u); }, "vu523"}),
    [](const auto& param) { return testing::test_name(param.param.what); });

TEST_F(PackedFile, RecordLongerThanTheChunkBuffer) {
  // 7400 literals take 8325 bytes: a record of 8337 bytes, more than 8216.
  const std::string piece = testing::pattern_bytes(7400, 4);
  std::string data;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    // A flag byte comes before every 8 literals, and a set bit means literal. That gives 925 flag
    // bytes, and 7400 + 925 = 8325.
    if (i % 8 == 0) data += '\xff';
    data += piece[i];
  }
  std::string file(8, '\0');
  std::string record(12, '\0');
  record += data;
  put_le32(record, 0, 8);
  put_le16(record, 4, static_cast<std::uint16_t>(record.size()));
  put_le32(record, 6, 0);
  // The header agrees with the table and the data, which leaves the size of the record as the
  // reason for the refusal.
  put_le16(record, 10, 7400);
  put_le32(file, 0, 8);
  put_le32(file, 4, static_cast<std::uint32_t>(8 + record.size()));
  open(file + record);
  EXPECT_EQ(code_of_read(10, 0), "vu465");
}

TEST_F(PackedFile, ARecordIsCheckedForEveryChunkThatNamesIt) {
  // Entries 0 and 2 name the same record; reading chunk 2 must not reuse the
  // decoded chunk 0.
  std::string file = testing::pack(kContents.substr(0, 8192));
  const std::uint32_t r0 = testing::record_position(file, 0);
  const std::uint32_t end = testing::record_position(file, 1);
  std::string table(20, '\0');
  // Five entries take 20 bytes where the two of the packed file took 8, so the record moves 12
  // bytes further on.
  const std::uint32_t shift = 20 - 8;
  // Even entries give the start of the record and odd ones its end, so entries 2 and 3 enclose the
  // same bytes as entries 0 and 1.
  for (int k = 0; k < 5; ++k) put_le32(table, 4 * k, (k % 2 == 0 ? r0 : end) + shift);
  std::string record = file.substr(r0);
  // The record stores its own file position. Without this update the read would stop with vu424
  // before the check meant here.
  put_le32(record, 0, r0 + shift);
  open(table + record);
  EXPECT_EQ(read(10, 0), kContents.substr(0, 10));
  // The record says logical position 0, but chunk 2 begins at 16384. The read before this one has
  // left chunk 0 decoded, so a match on file position alone would wrongly succeed.
  EXPECT_EQ(code_of_read(10, 2 * 8192), "vu427");
}

}  // namespace
}  // namespace lumo
