// Opening docids as the open document and reading them: plain volumes,
// packed volumes, plain files and the in-memory document.

#include <gtest/gtest.h>

#include "reader/library/volume_format.h"
#include "tests/library/library_fixture.h"

namespace lumo {
namespace {

using namespace std::string_literals;
using testing::LibraryFixture;
using testing::VolumeImage;

// Volumes 1 and 2 get files in SetUp, but nothing here writes missing.vol, so volume 5 is known to
// the configuration and still cannot be opened. The number before each file name is the one
// docid_for takes.
constexpr const char* kConfig =
    "Config\nentry A\ndomain d\nentry A\nvolumes\n1 plain.vol\n2 packed.ddb_packed\n5 missing.vol\nendvolumes\n"
    "enddomain\nendconfig\n";

// Each test starts with a plain and a packed volume configured and no document opened by the
// fixture. The images stay in plain and packed, so the expected bytes come from what was built,
// not from a second read through the library.
class OpenDocument : public ::testing::Test, public LibraryFixture {
 protected:
  void SetUp() override {
    // The name Short takes 6 bytes with its NUL. With the 94 bytes of body and 50 others the
    // stored document is 150 bytes, which the cut-off test counts on.
    plain = testing::build_volume({{"Short", std::string(150 - 50 - 6, 's')}, {"B", "bee"}});
    // Across begins after the 8000 bytes of Lead and ends beyond 20000, so reading it has to cross
    // the packed chunk boundary at 16384.
    packed = testing::build_volume(
        {{"Lead", testing::pattern_bytes(8000, 3)}, {"Across", testing::pattern_bytes(12000, 5)}, {"Tail", "tail"}});
    write("plain.vol", plain.bytes);
    write("packed.ddb_packed", testing::pack(packed.bytes));
    configure(kConfig);
  }
  int select(const DocId& id) { return library().select_document(id); }
  // The string is sized to the full count first, because doc_read writes straight into it, and is
  // then cut to what arrived. A negative result would turn into a huge size in the cast, so it is
  // clamped to 0 there, while the caller still gets the raw value.
  int read(std::string& out, std::uint16_t count) {
    out.assign(count, '\0');
    const int n = library().doc_read(reinterpret_cast<std::uint8_t*>(out.data()), count);
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return n;
  }

  VolumeImage plain, packed;
};

TEST_F(OpenDocument, VolumeDocumentsReadBackWhole) {
  for (std::size_t i = 0; i < plain.offsets.size(); ++i) {
    ASSERT_EQ(select(docid_for(1, plain.offsets[i])), 1);
    EXPECT_EQ(read_open_document(), testing::stored_document(plain, i));
  }
  for (std::size_t i = 0; i < packed.offsets.size(); ++i) {
    // The piece size must not change the result. Pieces of 4097 bytes start one byte further along
    // each time than pieces of 4096, so their edges shift against the 8192-byte chunks.
    for (std::uint16_t piece : {4096, 4097, 100}) {
      ASSERT_EQ(select(docid_for(2, packed.offsets[i])), 1);
      EXPECT_EQ(read_open_document(piece), testing::stored_document(packed, i)) << i << " " << piece;
    }
  }
}

TEST_F(OpenDocument, ReadsAreCutAtTheDocumentEnd) {
  // The counts below depend on this size: from position 100 only 150 - 100 = 50 of the 4097 bytes
  // asked for are left.
  ASSERT_EQ(testing::stored_document(plain, 0).size(), 150u);
  ASSERT_EQ(select(docid_for(1, plain.offsets[0])), 1);
  EXPECT_EQ(library().doc_tell(), 0);
  std::string out;
  library().doc_seek(100);
  EXPECT_EQ(read(out, 4097), 50);
  EXPECT_EQ(out, testing::stored_document(plain, 0).substr(100));
  EXPECT_EQ(library().doc_tell(), 100);  // reads do not move it
  library().doc_seek(150);
  EXPECT_EQ(read(out, 10), 0);
  // Seeking beyond the end is accepted; it shows only in the next read, which gives 0 bytes and no
  // error.
  library().doc_seek(400);  // past the end
  EXPECT_EQ(read(out, 10), 0);
}

TEST_F(OpenDocument, PlainFiles) {
  write("readme.txt", "hello\r\nworld\r\n\x1a\x1a\x1a"s);
  write("nomark.txt", "abc"s);
  write("empty.txt", ""s);
  write("marks.txt", "\x1a\x1a"s);
  DocId id;
  ASSERT_EQ(library().find_name("@readme.txt", id), 1);
  ASSERT_EQ(select(id), 1);
  EXPECT_EQ(read_open_document(), "hello\r\nworld\r\n");  // three bytes shorter than the file
  ASSERT_EQ(library().find_name("@nomark.txt", id), 1);
  ASSERT_EQ(select(id), 1);
  EXPECT_EQ(read_open_document(), "abc");

  // A file that cannot be opened leaves the open document as it was.
  ASSERT_EQ(library().find_name("@absent.txt", id), 1);
  EXPECT_EQ(select(id), 0);
  EXPECT_EQ(read_open_document(), "abc");

  // Neither file has any text once its trailing \x1a bytes are dropped. find_name still succeeds,
  // since it does not look at the file, and the fatal error comes from select_document.
  for (const char* name : {"@empty.txt", "@marks.txt"}) {
    LibraryFixture f;
    // Adding 1 skips the @, which belongs to the document name and not to the file name.
    f.write(name + 1, name[1] == 'e' ? ""s : "\x1a\x1a"s);
    ASSERT_EQ(f.library().find_name(name, id), 1);
    EXPECT_EQ(testing::fatal_code_of(f.t, [&] { f.library().select_document(id); }), "vu633") << name;
  }
}

TEST_F(OpenDocument, MemoryDocument) {
  DocId memory;
  memory.bytes[0] = kDocidMemory;
  // A document is opened first so that the refused select below has something to leave untouched.
  ASSERT_EQ(select(docid_for(1, plain.offsets[1])), 1);
  EXPECT_EQ(select(memory), 0);  // no search has run
  EXPECT_EQ(read_open_document(), testing::stored_document(plain, 1));

  library().memdoc_begin();
  const std::string text = testing::pattern_bytes(300);
  EXPECT_EQ(library().memdoc_append(reinterpret_cast<const std::uint8_t*>(text.data()), 300), 300);
  EXPECT_EQ(library().memdoc_length(), 300);
  ASSERT_EQ(select(memory), 1);
  std::string out;
  library().doc_seek(0);
  EXPECT_EQ(read(out, 4097), 300);
  EXPECT_EQ(out, text);

  // Lowering the length drops what came after; raising it does nothing.
  library().set_memdoc_length(100);
  library().set_memdoc_length(200);
  EXPECT_EQ(library().memdoc_length(), 100);
  // The new bytes go in at the lowered length, not at 200 or at the old 300, so the total is 100 +
  // 2 = 102.
  library().memdoc_append(reinterpret_cast<const std::uint8_t*>("XY"), 2);
  ASSERT_EQ(select(memory), 1);
  library().doc_seek(0);
  EXPECT_EQ(read(out, 4097), 102);
  EXPECT_EQ(out, text.substr(0, 100) + "XY");

  // The block never grows past its 4108 bytes.
  library().memdoc_begin();
  const std::string big(5000, 'm');
  // The result is the number of bytes taken, which can be less than the number offered.
  // memdoc_begin has emptied the block; had the 102 bytes from before stayed, only 4108 - 102 =
  // 4006 would fit.
  EXPECT_EQ(library().memdoc_append(reinterpret_cast<const std::uint8_t*>(big.data()), 5000), kMemdocSize);
  EXPECT_EQ(library().memdoc_append(reinterpret_cast<const std::uint8_t*>(big.data()), 1), 0);

  // Seeking to 0 was accepted above for this kind of document, but position 5 is fatal although
  // the block holds far more bytes than that.
  EXPECT_EQ(testing::fatal_code_of(t, [&] { library().doc_seek(5); }), "vu518");
}

TEST_F(OpenDocument, RefusedAndFailingDocids) {
  ASSERT_EQ(select(docid_for(1, plain.offsets[1])), 1);
  // A volume number missing from the configuration is an ordinary refusal with result 0. A
  // configured volume whose file is missing, tried below as volume 5, is fatal instead.
  EXPECT_EQ(select(docid_for(9, 4)), 0);  // no volume 9
  EXPECT_FALSE(library().open_ref(docid_for(9, 4)).is_open());
  EXPECT_EQ(read_open_document(), testing::stored_document(plain, 1));

  {
    LibraryFixture f;
    f.configure(kConfig);
    EXPECT_EQ(testing::fatal_code_of(f.t, [&] { f.library().select_document(docid_for(5, 4)); }), "se497");
    EXPECT_NE(f.t.pc.exit_report().find("Can't open file: missing.vol"), std::string::npos);
  }
  {
    LibraryFixture f;
    f.configure(kConfig);
    DocId odd;
    // A first byte that stands for no known kind of docid is fatal, unlike the unknown volume
    // number above.
    odd.bytes[0] = 'x';
    EXPECT_EQ(testing::fatal_code_of(f.t, [&] { f.library().select_document(odd); }), "vu641");
  }
  {
    // The built-in volume 0 has no file.
    LibraryFixture f;
    f.configure(kConfig);
    EXPECT_EQ(testing::fatal_code_of(f.t, [&] { f.library().select_document(docid_for(0, 4)); }), "se497");
  }
}

TEST_F(OpenDocument, DamagedDocumentLengths) {
  // A stored length that would wrap round past 32 bits is not taken as
  // "not limited": reads stop at the end of the file.
  VolumeImage v = testing::build_volume({{"Huge", "body"}});
  // In 32 bits 0xFFFFFFFC + 4 is 0, so adding even a small amount to this length wraps it round.
  // The length sits in the first four bytes of the stored document, high byte first.
  testing::put_be32(v.bytes, DOC_AREA_BASE + v.offsets[0], 0xFFFFFFFCu);
  // This replaces the file from SetUp under the same volume number, so the offsets must now come
  // from v and no longer from plain.
  write("plain.vol", v.bytes);
  ASSERT_EQ(select(docid_for(1, v.offsets[0])), 1);
  EXPECT_EQ(read_open_document(), v.bytes.substr(DOC_AREA_BASE + v.offsets[0]));
  // A document offset past any file position.
  EXPECT_EQ(testing::fatal_code_of(t, [&] { select(docid_for(1, 0xFFFFFF00u)); }), "vu523");
}

}  // namespace
}  // namespace lumo
