// Every walk that follows what a file says ends, whatever the file says: a
// name chain that comes back on itself, a chunk table that does not advance,
// a document that claims more bytes than its file has, an index without a
// level 0, a document of format lines only or of one endless line.
#include <optional>
#include <string>
#include <vector>

#include "hdx/format.h"
#include "reader/reader.h"
#include "tests/hostile/hostile_fixture.h"

namespace lumo::testing {
namespace {

using hdx::Kind;

// More steps than any of these small documents has lines.
constexpr int kMaxSteps = 100000;

// Lines shown from the top to the end, and from the end back; -1 when a walk
// did not end within the bound.
std::pair<int, int> walk_lines(Document& d) {
  int down = 0, up = 0;
  for (TextPos p = d.next_line(0); p != 0; p = d.next_line(p))
    if (++down > kMaxSteps) return {-1, -1};
  for (TextPos p = d.prev_line(0); p != 0; p = d.prev_line(p))
    if (++up > kMaxSteps) return {down, -1};
  return {down, up};
}

std::size_t entry_at(const hdx::Placement& p) { return hdx::kDocAreaBase + p.offset; }
std::size_t slot_of(std::string_view name) { return 18 + 4 * (hdx::name_hash(name) % hdx::kSlots); }

hdx::Library animals(bool packed) {
  return one_volume({{.name = "Main", .kind = Kind::Menu, .links = {{"A", "**Cats"}}, .text = "[Main]\n<A> Cats\n"},
                     {.name = "Cats", .text = "Cats purr.\n"},
                     {.name = "Dogs", .text = "Dogs bark.\n"}},
                    "Main", packed);
}

class BoundedWalks : public HostileTest {};

// The chain of a name that is not there is made to come back on itself; the
// lookup must give up (not found) instead of going round.
TEST_F(BoundedWalks, NameChainThatLoopsEndsNotFound) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> next;  // entry -> entry its next field names
  };
  const std::vector<Case> cases = {
      {"an entry that names itself", {{"Cats", "Cats"}}},
      {"two entries that name each other", {{"Cats", "Dogs"}, {"Dogs", "Cats"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(animals(false));
    std::string vol = file("vol1.ddb");
    put_le32(vol, slot_of("Nowhere"), built.place(c.next.front().first).offset);
    for (const auto& [from, to] : c.next) put_be32(vol, entry_at(built.place(from)) + 16, built.place(to).offset);
    put("vol1.ddb", vol);
    TestReader r;
    int found = -1;
    DocId id;
    const std::string code = fatal_code_of(r, [&] {
      r.reader.library.read_config("lumo");
      found = r.reader.library.find_name("**Nowhere", id);
    });
    EXPECT_EQ(code, "");
    EXPECT_EQ(found, 0);
    // The user-document lookup skips deleted entries without reading their
    // names: a loop of them must end too.
    for (const auto& [from, to] : c.next) vol[entry_at(built.place(from)) + 5] = 'd';
    put("norvale.usr", vol);
    std::uint32_t offset = 1;
    EXPECT_EQ(fatal_code_of(r, [&] { offset = r.reader.library.lookup_plain_name("norvale.usr", "Cats"); }), "");
    EXPECT_EQ(offset, 0u);
  }
}

// A packed volume whose chunk table does not advance (a record of length 0,
// a record that points back at the table) ends in a disk error screen.
TEST_F(BoundedWalks, ChunkTableThatDoesNotAdvanceIsADiskError) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> entry0, entry1;  // chunk table entries written over the first two
  };
  write(animals(true));
  const std::string packed = file("vol1.ddb_packed");
  const std::uint32_t first = get_le32(packed, 0);
  const std::vector<Case> cases = {
      {"a record of length 0", std::nullopt, first},
      {"a record that ends before it starts", std::nullopt, first - 1},
      {"a record inside the chunk table", 2, std::nullopt},
      {"a record beyond the end of the file", 0x7FFFFF00u, 0x7FFFFFF0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = packed;
    if (c.entry0) put_le32(bytes, 0, *c.entry0);
    if (c.entry1) put_le32(bytes, 4, *c.entry1);
    put("vol1.ddb_packed", bytes);
    TestReader r;
    const std::string code = fatal_code_of(r, [&] { r.reader.startup.run(Options{}); });
    EXPECT_EQ(code.substr(0, 2), "vu") << code << ": the reader went on with a damaged chunk table";
  }
}

// A document whose length field claims far more than its file holds, or
// whose text is one line longer than a text buffer, is walked to its end and
// back without going round; the bytes that are missing end in a disk error
// screen or in the end of the text.
TEST_F(BoundedWalks, DocumentWalksEnd) {
  struct Case {
    const char* what;
    std::string raw;
    std::uint32_t claimed;           // the length field written over N, or 0 to keep
    std::string from = {}, to = {};  // damage the writer refuses: `from` in the text becomes `to`
  };
  const std::vector<Case> cases = {
      {"format lines only", ".Fa\r\n.Fb\r\n.Fc\r\n", 0},
      {"format lines to an end line", ".Fa\r\n.Q\r\n", 0},
      {"one line longer than a buffer",
       "short\r\n" + std::string(4000, 'x') + "\r\n" + std::string(4000, 'y') + "\r\nz\r\n", 0, "x\r\ny", "xxxy"},
      {"one line longer than a buffer, packed",
       "short\r\n" + std::string(4000, 'x') + "\r\n" + std::string(4000, 'y') + "\r\n" + std::string(4000, 'w') +
           "\r\nz\r\n",
       0, "x\r\ny", "xxxy"},
      {"no line feed at all", "abc", 0},
      {"a length beyond the file", "one\r\ntwo\r\n", 0x7FFFFFF0u},
      {"a length beyond the file, packed", "one\r\ntwo\r\n", 0x00100000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool packed = std::string_view(c.what).ends_with("packed");
    hdx::Library lib = one_volume({{.name = "Doc", .raw_text = c.raw}}, "Doc", packed);
    write(lib);
    const std::string name = packed ? "vol1.ddb_packed" : "vol1.ddb";
    if (!c.from.empty()) damage(name, c.from, c.to);
    if (c.claimed != 0) {
      if (!packed) {
        std::string vol = file(name);
        put_be32(vol, entry_at(built.place("Doc")), c.claimed);
        put(name, vol);
      } else {
        std::vector<std::uint8_t> logical = built.file(name).logical;
        std::string text(logical.begin(), logical.end());
        put_be32(text, entry_at(built.place("Doc")), c.claimed);
        const auto bytes = hdx::pack_volume(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        put(name, std::string(bytes.begin(), bytes.end()));
      }
    }
    TestReader r;
    std::pair<int, int> walked{0, 0};
    const std::string code = fatal_code_of(r, [&] {
      r.reader.library.read_config("lumo");
      r.reader.buffers.init();
      DocId id;
      ASSERT_EQ(r.reader.library.find_name("Doc", id), 1);
      if (r.reader.document.setupdoc(id, 0) == 1) walked = walk_lines(r.reader.document);
    });
    EXPECT_NE(walked.first, -1) << "the walk down did not end";
    EXPECT_NE(walked.second, -1) << "the walk up did not end";
    if (code.empty()) {
      EXPECT_EQ(walked.first, walked.second);
    }
    // The window commands on it end too.
    TestReader k;
    k.pc.push_keys({key::End, key::Home, key::PgDn, key::PgDn, key::PgUp, key::Down, key::Up, key::Tab, key::Enter,
                    key::End, key::Up});
    const std::string ended = fatal_code_of(k, [&] { k.reader.startup.run(Options{}); });
    if (ended.empty()) {
      EXPECT_EQ(k.pc.keys_left(), 0u);
    }
    EXPECT_EQ(ended, code) << "the commands meet the damage the walk met";
  }
}

// An index whose first outline line is not at level 0 stops the search at
// once with its error screen (se125) instead of filling the Search Buffer
// from a level table that was never started.
TEST_F(BoundedWalks, IndexWithoutLevelZero) {
  hdx::Library lib = one_volume({{.name = "Cats", .text = "Cats purr.\n"}}, "Cats");
  write(lib);
  const std::string offset = std::to_string(built.place("Cats").offset);
  std::string raw = "[Index]\r\n";
  for (const char* entry : {"Cats", "Kittens", "Lions"})
    raw += std::string("\x1E   @@@@@@@@@@") + entry + "\x1F" + offset + ",1\r\n";
  lib.domains[0].volumes[0].add_document({.name = "Index", .kind = Kind::Index, .raw_text = raw});
  lib.entry = lib.domains[0].entry = "Index";
  write(lib);
  damage("vol1.ddb", "@@@@@@@@@@", std::string(10, ' '));  // every entry at level 2
  const RunEnd end = start(f7("cat"));
  EXPECT_EQ(end.fatal_code, "se125");
}

}  // namespace
}  // namespace lumo::testing
