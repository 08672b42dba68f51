// Document names: find_name over the volumes of a configuration, the name
// directory walk, user twins, lookup_plain_name and configkeylink.

#include <gtest/gtest.h>

#include "tests/library/library_fixture.h"

namespace lumo {
namespace {

using testing::FixtureDoc;
using testing::LibraryFixture;
using testing::VolumeImage;

constexpr const char* kConfig =
    "Config\nentry Intro\nkeydefs\n315 **Intro\n316 **Nowhere\nendkeydefs\n"
    "domain man\nentry Intro\nkeydefs\n315 **(man1)Intro\nendkeydefs\nvolumes\n"
    "1 man1.ddb_packed\n2 Man2.vol\nendvolumes\nenddomain\n"
    "domain other\nentry Intro\nvolumes\n3 other.vol\n4 extra.ddb_packed\nendvolumes\nenddomain\nendconfig\n";

class Names : public ::testing::Test, public LibraryFixture {
 protected:
  void SetUp() override {
    vol1 = testing::build_volume({{"Intro", "one"}, {"Shared", "s1"}, {"Packed only", "p"}});
    vol2 = testing::build_volume({{"Intro", "two"}, {"@readme.txt", "at"}, {"Shared", "s2"}});
    vol3 = testing::build_volume({{"Intro", "three"}});
    vol4 = testing::build_volume({{"Extra", testing::pattern_bytes(20000)}});
    write("man1.ddb_packed", testing::pack(vol1.bytes));
    write("Man2.vol", vol2.bytes);
    write("other.vol", vol3.bytes);
    write("extra.ddb_packed", testing::pack(vol4.bytes));
    configure(kConfig);
  }

  // "v:offset" of the docid find_name gives, or "-" when not found.
  std::string found(const std::string& name) {
    DocId id;
    id.bytes.fill(0x55);
    const int r = library().find_name(name, id);
    if (r == 0) return id == DocId{} ? "-" : "not cleared";
    if (id.kind() == kDocidPlainFile) return "file:" + std::string(id.file_name());
    return std::to_string(docid_volume(id)) + ":" + std::to_string(docid_offset(id));
  }
  std::string at(int volume, const VolumeImage& v, std::size_t i) {
    return std::to_string(volume) + ":" + std::to_string(v.offsets[i]);
  }

  VolumeImage vol1, vol2, vol3, vol4;
};

TEST_F(Names, FindNameFormsAndOrder) {
  EXPECT_EQ(found("**Intro"), at(3, vol3, 0));        // the volume defined last
  EXPECT_EQ(found("Intro"), at(3, vol3, 0));          // asterisks may be left out
  EXPECT_EQ(found("****INTRO"), at(3, vol3, 0));      // any number of them, any letter case
  EXPECT_EQ(found("**(man)Intro"), at(2, vol2, 0));   // Man2.vol begins with man
  EXPECT_EQ(found("**(MAN1)intro"), at(1, vol1, 0));  // the packed volume
  EXPECT_EQ(found("**(!man)Intro"), at(3, vol3, 0));
  EXPECT_EQ(found("**(!other)Shared"), at(2, vol2, 2));
  EXPECT_EQ(found("**(!man)Shared"), "-");
  EXPECT_EQ(found("**(x)Intro"), "-");
  EXPECT_EQ(found("**()Intro"), at(3, vol3, 0));  // an empty qualifier limits nothing
  EXPECT_EQ(found("**Packed only"), at(1, vol1, 2));
  EXPECT_EQ(found("**Extra"), at(4, vol4, 0));
  EXPECT_EQ(found("**Nowhere"), "-");
  EXPECT_EQ(found("**Intr"), "-");
  EXPECT_EQ(found("**Intro2"), "-");
  EXPECT_EQ(found("@readme.txt"), "file:readme.txt");  // not looked at
  EXPECT_EQ(found("@"), "file:");
  EXPECT_EQ(found("**@readme.txt"), at(2, vol2, 1));  // after asterisks it is a name
  EXPECT_EQ(found("@" + std::string(62, 'f')), "file:" + std::string(62, 'f'));
  EXPECT_EQ(found("@" + std::string(63, 'f')), "-");  // refused, not cut
}

TEST_F(Names, QualifierWithoutClosingParenthesis) {
  DocId id;
  EXPECT_EQ(testing::fatal_code_of(t, [&] { library().find_name("**(man", id); }), "vu817");
}

TEST_F(Names, QualifierOf64CharactersIsBad) {
  DocId id;
  EXPECT_EQ(library().find_name("**(" + std::string(63, 'q') + ")Intro", id), 0);
  EXPECT_EQ(testing::fatal_code_of(t, [&] { library().find_name("**(" + std::string(64, 'q') + ")Intro", id); }),
            "vu817");
}

TEST_F(Names, UserTwinReplacesTheVolume) {
  const VolumeImage twin = testing::build_volume({{"Twin only", "tw"}, {"Intro", "twin intro"}});
  write("man1.usr", twin.bytes);
  EXPECT_EQ(found("**(man1)Twin only"), at(1, twin, 0));
  EXPECT_EQ(found("**(man1)Packed only"), "-");
  DocId id;
  ASSERT_EQ(library().find_name("**(man1)Intro", id), 1);
  ASSERT_EQ(library().select_document(id), 1);
  EXPECT_EQ(read_open_document(), testing::stored_document(twin, 1));
}

TEST_F(Names, FailedLookupLeavesOpenPackedDocumentReadable) {
  DocId id;
  ASSERT_EQ(library().find_name("**Extra", id), 1);
  ASSERT_EQ(library().select_document(id), 1);
  const std::string expected = testing::stored_document(vol4, 0);
  std::string piece(100, '\0');
  auto read_at = [&](std::int32_t pos) {
    library().doc_seek(pos);
    const int n = library().doc_read(reinterpret_cast<std::uint8_t*>(piece.data()), 100);
    return piece.substr(0, static_cast<std::size_t>(n));
  };
  EXPECT_EQ(read_at(9000), expected.substr(9000, 100));
  DocId other;
  EXPECT_EQ(library().find_name("**Nowhere", other), 0);  // walks all volumes, packed ones too
  EXPECT_EQ(read_at(9000), expected.substr(9000, 100));
  EXPECT_EQ(library().find_name("**(man1)Shared", other), 1);  // decodes another packed volume
  EXPECT_EQ(read_at(9000), expected.substr(9000, 100));
  EXPECT_EQ(read_open_document(), expected);
}

TEST(NameDirectory, DamagedDirectories) {
  LibraryFixture f;
  // A stored name of 64 bytes with its NUL fits; one of 65 matches nothing,
  // and the chain goes on past it.
  const std::string fits(63, 'n');
  const std::string too_long(64, 'n');
  // Names of one hash slot: a one-slot directory puts every name in it.
  VolumeImage one_slot = testing::build_volume({{too_long, ""}, {fits, ""}, {"A", ""}, {"B", ""}}, 1);
  f.write("one.vol", one_slot.bytes);
  EXPECT_EQ(f.library().lookup_name("one.vol", fits), one_slot.offsets[1]);
  EXPECT_EQ(f.library().lookup_name("one.vol", too_long), 0u);
  EXPECT_EQ(f.library().lookup_name("one.vol", "B"), one_slot.offsets[3]);

  // B points back to the first entry: the names of the chain are still
  // found, a missing name is not found and the walk ends.
  testing::set_next(one_slot, 3, one_slot.offsets[0]);
  f.write("loop.vol", one_slot.bytes);
  EXPECT_EQ(f.library().lookup_name("loop.vol", "B"), one_slot.offsets[3]);
  EXPECT_EQ(f.library().lookup_name("loop.vol", "Missing"), 0u);
  // An entry pointing at itself.
  testing::set_next(one_slot, 0, one_slot.offsets[0]);
  f.write("self.vol", one_slot.bytes);
  EXPECT_EQ(f.library().lookup_name("self.vol", "A"), 0u);

  // Directories without slots find nothing.
  for (std::int64_t slots : {0, -1}) {
    f.write("noslot.vol", testing::build_volume({{"A", ""}}, slots).bytes);
    EXPECT_EQ(f.library().lookup_name("noslot.vol", "A"), 0u);
  }
  // A volume that cannot be opened, or has a name too long for the buffer.
  EXPECT_EQ(f.library().lookup_name("absent.vol", "A"), 0u);
  const std::string long_name = std::string(36, 'v') + ".vol";
  f.write(long_name, testing::build_volume({{"A", ""}}).bytes);
  EXPECT_EQ(f.library().lookup_name(long_name, "A"), 0u);
  EXPECT_EQ(f.library().lookup_name(long_name.substr(1), "A"), 0u);  // absent
  f.write(long_name.substr(1), testing::build_volume({{"A", ""}}).bytes);
  EXPECT_NE(f.library().lookup_name(long_name.substr(1), "A"), 0u);  // 39 characters fit
}

TEST(NameDirectory, DamagedOffsetsAreDiskErrors) {
  struct Case {
    const char* what;
    std::uint32_t next;
    const char* code;
  };
  for (const Case& c : {Case{"past the end", 1000000, "vu376"}, Case{"past any file position", 0xFFFFFFF0u, "vu523"}}) {
    LibraryFixture f;
    VolumeImage v = testing::build_volume({{"A", ""}, {"B", ""}}, 1);
    testing::set_next(v, 0, c.next);
    f.write("bad.vol", v.bytes);
    EXPECT_EQ(f.library().lookup_name("bad.vol", "A"), v.offsets[0]) << c.what;
    EXPECT_EQ(testing::fatal_code_of(f.t, [&] { f.library().lookup_name("bad.vol", "B"); }), c.code) << c.what;
  }
}

TEST(NameDirectory, PlainLookupSkipsDeletedEntries) {
  LibraryFixture f;
  const VolumeImage user = testing::build_volume({{"Note", "old", 'd'}, {"NOTE", "new"}, {"Gone", "x", 'd'}});
  f.write("norvale.usr", user.bytes);
  EXPECT_EQ(f.library().lookup_plain_name("norvale.usr", "note"), user.offsets[1]);
  EXPECT_EQ(f.library().lookup_plain_name("norvale.usr", "Gone"), 0u);
  EXPECT_EQ(f.library().lookup_plain_name("absent.usr", "Note"), 0u);
  // The volume lookup stops at the first entry of the name whatever its status.
  EXPECT_EQ(f.library().lookup_name("norvale.usr", "note"), user.offsets[0]);
  EXPECT_EQ(f.library().lookup_name("norvale.usr", "Gone"), user.offsets[2]);
}

TEST_F(Names, PlainLookupLeavesThePackedDocumentAlone) {
  DocId id;
  ASSERT_EQ(library().find_name("**Extra", id), 1);
  ASSERT_EQ(library().select_document(id), 1);
  write("norvale.usr", testing::build_volume({{"Note", "n"}}).bytes);
  library().doc_seek(5000);
  EXPECT_NE(library().lookup_plain_name("norvale.usr", "Note"), 0u);
  // The seek before the lookup still holds.
  std::string piece(10, '\0');
  ASSERT_EQ(library().doc_read(reinterpret_cast<std::uint8_t*>(piece.data()), 10), 10);
  EXPECT_EQ(piece, testing::stored_document(vol4, 0).substr(5000, 10));
}

TEST_F(Names, ConfigKeyLinks) {
  auto link = [&](std::uint16_t key, const DocId& current) {
    DocId id;
    const int r = library().configkeylink(key, id, current);
    return r == 0 ? std::string("-") : std::to_string(docid_volume(id)) + ":" + std::to_string(docid_offset(id));
  };
  DocId plain;
  ASSERT_TRUE(docid_make_file(plain, "readme.txt"));
  const DocId in_man = docid_for(2, vol2.offsets[0]);
  const DocId in_other = docid_for(3, vol3.offsets[0]);
  EXPECT_EQ(link(315, plain), at(3, vol3, 0));   // the "user" domain has no keys: the library's
  EXPECT_EQ(link(315, in_man), at(1, vol1, 0));  // the domain's own binding first
  EXPECT_EQ(link(315, in_other), at(3, vol3, 0));
  EXPECT_EQ(link(316, in_man), "-");  // bound, but the name is nowhere
  EXPECT_EQ(link(317, in_man), "-");  // not bound
  // With no document set up yet the current docid is all zero: volume 0.
  DocId id;
  EXPECT_NE(library().configkeylink(315, id, t.reader.document.ref()), 0);
  EXPECT_EQ(id, docid_for(3, vol3.offsets[0]));
  EXPECT_EQ(testing::fatal_code_of(t, [&] { link(315, docid_for(9, 4)); }), "vu864");
}

TEST(ConfigKeyLink, PlainFileUsesTheDomainOfAConfiguredVolume0) {
  LibraryFixture f;
  const VolumeImage v0 = testing::build_volume({{"A", ""}, {"B", ""}});
  f.write("v0.vol", v0.bytes);
  f.configure(
      "Config\nentry A\nkeydefs\n315 **A\n316 **A\nendkeydefs\ndomain u\nentry A\nkeydefs\n315 **B\nendkeydefs\n"
      "volumes\n0 v0.vol\nendvolumes\nenddomain\nendconfig\n");
  DocId plain;
  ASSERT_TRUE(docid_make_file(plain, "readme.txt"));
  DocId id;
  ASSERT_NE(f.library().configkeylink(315, id, plain), 0);
  EXPECT_EQ(id, docid_for(0, v0.offsets[1]));
  ASSERT_NE(f.library().configkeylink(316, id, plain), 0);  // not bound in the domain: the library's
  EXPECT_EQ(id, docid_for(0, v0.offsets[0]));
}

}  // namespace
}  // namespace lumo
