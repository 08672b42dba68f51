// Set-up of documents of a library built into a temporary folder: parents'
// links and the users' own copies.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "hdx/library.h"
#include "reader/service/byte_order.h"
#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

class LibrarySetupTest : public TextTest {
 protected:
  hdx::Library lib;
  hdx::Volume* vol = nullptr;
  hdx::BuiltLibrary built;

  LibrarySetupTest() {
    lib.entry = "Child";
    auto& dom = lib.add_domain("main", "Child");
    vol = &dom.add_volume(1, "vol1.ddb");
    vol->add_document({.name = "Parent",
                       .kind = hdx::Kind::Menu,
                       .links = {{"A", "**Other"}, {"B", "**Other"}, {"Z1", "**Other"}},
                       .text = "parent text\n"});
    vol->add_document(
        {.name = "Child", .kind = hdx::Kind::List, .parent = hdx::Target("**Parent"), .text = " child text\n"});
    vol->add_document({.name = "Other", .text = "other text\n"});
  }

  void write() {
    built = hdx::write_library(lib, dir.path());
    t.reader.library.read_config("lumo");
  }
  // The library's own document (a name lookup would find a user copy first).
  DocId named(const std::string& name) { return docid_for(1, built.place(name).offset); }
};

TEST_F(LibrarySetupTest, DocumentWithoutLinksTakesItsParentsLinks) {
  write();
  set_up(named("Child"));
  const CurrentDoc& cur = doc().current();
  EXPECT_EQ(cur.ref, named("Child"));
  EXPECT_EQ(cur.mode, MODE_LIST);
  EXPECT_EQ(cur.counted_links, 2);
  EXPECT_EQ(doc().legend(), " A B Z1");
  const LinkHandle a = doc().find_link("A");
  ASSERT_NE(a, 0);
  EXPECT_EQ(get_be32(cur.links.target(a) + 2), built.place("Other").offset);
  // The document's own text, at its own first line.
  EXPECT_EQ(line_at(doc().next_line(0)), " child text\r");
  EXPECT_EQ(pool().cur_buf()->doc, named("Child"));
  // The parent's first chunk stays in the pool.
  bool parent_kept = false;
  pool().for_each_oldest_first([&](const TextBuffer& b) { parent_kept |= b.doc == named("Parent"); });
  EXPECT_TRUE(parent_kept);
}

TEST_F(LibrarySetupTest, UserCopyReplacesTheLibraryDocumentWhenAsked) {
  lib.domains[0].add_volume(0, "norvale.ddb");
  lib.user_documents.push_back({.name = "Other", .text = "my own copy\n"});
  write();
  const DocId other = named("Other");

  set_up(other, 0);
  EXPECT_EQ(doc().ref(), other);
  EXPECT_EQ(line_at(doc().next_line(0)), "other text\r");

  set_up(other, 1);
  EXPECT_EQ(doc().ref(), docid_for(USER_VOLUME, built.user_places.at(0).offset));
  EXPECT_EQ(line_at(doc().next_line(0)), "my own copy\r");

  // A document the user has no copy of is itself set up.
  set_up(named("Parent"), 1);
  EXPECT_EQ(doc().ref(), named("Parent"));
}

TEST_F(LibrarySetupTest, UserCopyWithoutAVolumeZeroShowsTheLibraryDocument) {
  // norvale.usr holds a copy, but no volume 0 is configured to reach it
  // through: the library document is set up, and nothing ends the reader.
  lib.domains[0].add_volume(0, "norvale.ddb");
  lib.user_documents.push_back({.name = "Other", .text = "my own copy\n"});
  write();
  TestReader fresh;
  std::ofstream(dir.path() / "lumo.cfg", std::ios::trunc)
      << "Config\nentry Child\ndomain main\nentry Child\nvolumes\n1 vol1.ddb\nendvolumes\nenddomain\nendconfig\n";
  fresh.reader.library.read_config("lumo");
  fresh.reader.buffers.init();
  EXPECT_EQ(fatal_code_of(fresh, [&] { EXPECT_EQ(fresh.reader.document.setupdoc(named("Other"), 1), 1); }), "");
  EXPECT_EQ(fresh.reader.document.ref(), named("Other"));
}

TEST_F(LibrarySetupTest, ParentsLinkRecordOver512BytesIsAnInternalError) {
  write();
  // Make the parent's link record claim 600 bytes.
  const std::uint32_t at = 530 + built.place("Parent").offset;
  std::fstream f(dir.path() / "vol1.ddb", std::ios::in | std::ios::out | std::ios::binary);
  std::string head(64, '\0');
  f.seekg(at);
  f.read(head.data(), 64);
  const std::uint32_t doc_record = get_be32(reinterpret_cast<const std::uint8_t*>(head.data()) + 10);
  ASSERT_EQ(head[static_cast<std::size_t>(10 + doc_record + 4 + 4)], 'L');
  f.seekp(at + 10 + doc_record + 4);
  f.write(be32(596).data(), 4);
  f.close();
  EXPECT_EQ(fatal_code_of(t, [&] { doc().setupdoc(named("Child"), 0); }), "do968");
}

TEST_F(LibrarySetupTest, ParentOutsideTheConfigurationIsAnInternalError) {
  write();
  const DocId id = memory(record_document(doc_record('T', 7, 530) + text_record(), "t\n"));
  EXPECT_EQ(fatal_code_of(t, [&] { doc().setupdoc(id, 0); }), "do954");
}

// Following links opens their documents through the navigator.
TEST_F(LibrarySetupTest, LinksOpenTheirTargetsOrRunTheirFunctions) {
  vol->add_document({.name = "Keys",
                     .kind = hdx::Kind::Menu,
                     .links = {{"<F1>", "**Other"}, {"AB", "**Parent"}, {"P", hdx::Target::previous()}},
                     .text = "<AB> parent\n"});
  write();
  set_up(named("Keys"));
  EXPECT_EQ(doc().is_key_link("\x02\x3B"), 1);
  t.reader.links.golink("\x02\x3B");  // F1, whatever else it is bound to
  EXPECT_EQ(doc().ref(), named("Other"));

  ASSERT_EQ(t.reader.navigator.open_named(named("Keys")), 1);
  t.pc.push_keys({'b'});
  t.reader.links.key_link('A');  // waits for the second character of AB
  EXPECT_EQ(doc().ref(), named("Parent"));

  // P goes back to the previous document as F6 does.
  ASSERT_EQ(t.reader.navigator.open_named(named("Keys")), 1);
  t.reader.links.key_link('P');
  EXPECT_EQ(doc().ref(), named("Parent"));
  EXPECT_NE(t.pc.row_trimmed(24).find("Previous document."), std::string::npos);
}

// Every line of long documents in a plain and a packed volume, and of a plain
// file, is reached forwards and backwards alike, across the chunks of the
// pool and those of the packed volume.
TEST_F(LibrarySetupTest, EveryLineIsReachedBothWays) {
  std::string body;
  std::vector<std::string> expected;
  for (int i = 0; body.size() < 70000; ++i) {
    std::string line = " line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 37 % 150), '-');
    if (i % 17 == 5) line = ".Fformat " + std::to_string(i);
    body += line + "\n";
    if (line.rfind(".F", 0) != 0) expected.push_back(line + "\r");
  }
  vol->add_document({.name = "Long", .text = body});
  lib.domains[0].add_volume(2, "vol2.ddb_packed").add_document({.name = "Packed", .text = body});
  lib.plain_files.push_back({.name = "long.txt", .text = body, .end_line = false});
  write();
  DocId file;
  docid_make_file(file, "long.txt");
  for (const DocId& id : {named("Long"), docid_for(2, built.place("Packed").offset), file}) {
    set_up(id);
    const std::vector<TextPos> forward = lines_forward();
    EXPECT_EQ(texts(forward), expected);
    EXPECT_EQ(lines_backward(), forward);
  }
}

}  // namespace
}  // namespace lumo::testing
