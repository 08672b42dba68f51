// Libraries written by the library builder, read back through the reader's
// library layer: every document of every volume, and the builder's LZ coder
// through the reader's decoder.

#include <gtest/gtest.h>

#include <random>

#include "hdx/library.h"
#include "hdx/lz.h"
#include "reader/library/lz_decoder.h"
#include "reader/library/volume_format.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"
#include "tests/library/library_fixture.h"

namespace lumo {
namespace {

// The running number makes every line different, so a piece that is lost, repeated or out of place
// changes the text, while the repeated words leave the LZ coder something to shorten.
std::string numbered_lines(const std::string& word, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += word + " line " + std::to_string(i) + " of the text, " + word + ".\n";
  return text;
}

hdx::Library sample_library() {
  hdx::Library lib;
  lib.entry = "Main";
  lib.keys.push_back({hdx::key_code("F1"), "**Help"});
  auto& dom = lib.add_domain("manuals", "Main");
  auto& packed = dom.add_volume(1, "man1.ddb_packed");
  packed.add_document({.name = "Main",
                       .kind = hdx::Kind::Menu,
                       .links = {{"A", "**Cats"}, {"B", "**Big"}, {"<Esc>", hdx::Target::previous()}},
                       .text = "[Main menu]\n\n  <A> Cats\n  <B> Big\n"});
  // 900 lines come to 27,790 characters, more than three times the 8192 bytes that the LZ test
  // below decodes at once.
  packed.add_document({.name = "Big", .text = numbered_lines("big", 900)});
  packed.add_document({.name = "Cats", .text = numbered_lines("cats", 40)});
  auto& plain = dom.add_volume(2, "man2.vol");
  plain.add_document({.name = "Help", .text = numbered_lines("help", 30)});
  plain.add_document({.name = "Dogs", .text = numbered_lines("dogs", 300)});
  dom.add_volume(0, "norvale.ddb");
  lib.user_documents.push_back({.name = "My notes", .text = "my own notes\n"});
  // Written along with the others so that a test can show that a lookup passes over it.
  lib.user_documents.push_back({.name = "Old notes", .text = "deleted notes\n", .deleted = true});
  lib.plain_files.push_back({.name = "readme.txt", .text = numbered_lines("readme", 20)});
  return lib;
}

class BuiltLibrary : public ::testing::Test, public testing::LibraryFixture {
 protected:
  // The files must be on disk before read_config runs. A failed ASSERT here also keeps the test
  // body from running on a library that was not loaded.
  void SetUp() override {
    built = hdx::write_library(sample_library(), dir.path(), {.base_name = "lib"});
    ASSERT_EQ(testing::fatal_code_of(t, [&] { library().read_config("lib"); }), "");
  }
  // The stored document at the place, from the builder's own logical bytes.
  std::string stored(const hdx::Placement& place) {
    const auto& logical = built.file(place.file).logical;
    const std::size_t at = DOC_AREA_BASE + place.offset;
    EXPECT_LE(at + 4, logical.size());
    // The big-endian length at the front does not count its own 4 bytes: a stored length of 100
    // means 104 bytes to compare.
    const std::size_t length = get_be32(logical.data() + at) + 4;
    return std::string(logical.begin() + static_cast<std::ptrdiff_t>(at),
                       logical.begin() + static_cast<std::ptrdiff_t>(at + length));
  }

  hdx::BuiltLibrary built;
};

TEST_F(BuiltLibrary, EveryDocumentOpensAndReadsBackWhole) {
  ASSERT_EQ(library().config().entry, "Main");
  // Without this an empty map would skip the loop and the test would pass having read nothing.
  ASSERT_FALSE(built.places.empty());
  for (const auto& [name, place] : built.places) {
    SCOPED_TRACE(name);
    const DocId id = docid_for(place.volume, place.offset);
    DocId found;
    // The name lookup must arrive at the same id that the builder's placement gives, so the name
    // index and the stored offsets are checked against each other.
    ASSERT_EQ(library().find_name("**" + name, found), 1);
    EXPECT_EQ(found, id);
    ASSERT_EQ(library().select_document(id), 1);
    const std::string expected = stored(place);
    // EXPECT_TRUE on the comparison keeps a failure from printing whole documents. The document is
    // selected once and read twice, so each read must start again from its beginning.
    EXPECT_TRUE(read_open_document() == expected);
    EXPECT_TRUE(read_open_document(4097) == expected);
  }
}

TEST_F(BuiltLibrary, UserDocumentsAndPlainFiles) {
  // The deleted document still has a place of its own, which makes the 0 from its lookup below a
  // matter of the deletion and not of a missing record.
  ASSERT_EQ(built.user_places.size(), 2u);
  // The name is stored as "My notes", so this also checks that case is ignored.
  EXPECT_EQ(library().lookup_plain_name("norvale.usr", "MY NOTES"), built.user_places[0].offset);
  EXPECT_EQ(library().lookup_plain_name("norvale.usr", "Old notes"), 0u);  // deleted
  ASSERT_EQ(library().select_document(docid_for(USER_VOLUME, built.user_places[0].offset)), 1);
  EXPECT_TRUE(read_open_document() == stored(built.user_places[0]));

  DocId id;
  ASSERT_EQ(library().find_name("@readme.txt", id), 1);
  ASSERT_EQ(library().select_document(id), 1);
  const auto& file = built.file("readme.txt").bytes;
  // The reader's text stops before any 0x1a bytes (the DOS end-of-file mark) at the end of a plain
  // file, so they are taken off the expected bytes too.
  std::string expected(file.begin(), file.end());
  while (!expected.empty() && expected.back() == '\x1a') expected.pop_back();
  EXPECT_TRUE(read_open_document() == expected);
}

TEST(BuilderLz, RoundTripsThroughTheReadersDecoder) {
  // The fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(42);
  std::vector<std::vector<std::uint8_t>> inputs;
  inputs.emplace_back();
  inputs.emplace_back(1, 'x');
  // 400 lines make more than 8192 characters; the cut leaves a text that fills the output buffer
  // exactly.
  const std::string text = numbered_lines("chunk", 400).substr(0, 8192);
  inputs.emplace_back(text.begin(), text.end());
  inputs.emplace_back(8192, 0);
  // Noise offers the coder almost no repeats, the opposite of the zeros above.
  for (std::size_t size : {1u, 100u, 8192u}) {
    std::vector<std::uint8_t> noise(size);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    inputs.push_back(noise);
  }
  for (const auto& data : inputs) {
    SCOPED_TRACE(data.size());
    const std::vector<std::uint8_t> stream = hdx::lz_compress(data);
    std::vector<std::uint8_t> out(8192);
    const auto n = lz_decode(stream, out);
    // An empty input decodes to length 0, which is a success; only a missing value means that the
    // decoder refused the stream.
    ASSERT_TRUE(n.has_value());
    out.resize(*n);
    EXPECT_TRUE(out == data);
  }
}

}  // namespace
}  // namespace lumo
