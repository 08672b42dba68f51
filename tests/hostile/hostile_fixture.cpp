/*
 * Builds a library on disk, spoils its bytes, then runs the reader on it with scripted keys and
 * reports how the run ended. The result of the write is kept in the fixture, and damage to a
 * volume starts from it, so a library must be written first. Damaged bytes reach the reader only
 * through the files in the temporary folder.
 */
#include "tests/hostile/hostile_fixture.h"

#include <fstream>
#include <iterator>

#include "hdx/format.h"
#include "reader/reader.h"

namespace lumo::testing {

void HostileTest::write(const hdx::Library& lib) { built = hdx::write_library(lib, dir.path()); }

std::string HostileTest::file(const std::string& name) const {
  std::ifstream in(dir.path() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void HostileTest::put(const std::string& name, const std::string& bytes) const { dir.write(name, bytes); }

// The kept contents are copied, not changed, so a second call for the same volume starts from the
// undamaged text and drops the first damage.
void HostileTest::damage(const std::string& volume, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  const auto& logical = built.file(volume).logical;
  std::string text(logical.begin(), logical.end());
  std::size_t replaced = 0;
  // The search goes on behind the replacement, so a new text that contains the old one is not
  // matched again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
    ++replaced;
  }
  ASSERT_GT(replaced, 0u) << from;
  if (volume.find(".ddb_packed") == std::string::npos) {
    put(volume, text);
  } else {
    const auto packed = hdx::pack_volume(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    put(volume, std::string(packed.begin(), packed.end()));
  }
}

RunEnd HostileTest::start(const std::vector<KeyCode>& keys) {
  t.pc.push_keys(keys);
  RunEnd end;
  end.fatal_code = fatal_code_of(t, [&] {
    try {
      t.reader.startup.run(Options{});
    } catch (const KeysExhausted&) {
    } catch (const ProcessExit&) {
      // Noted here, then thrown on, so that fatal_code_of still sees the exit; running out of keys
      // ends the run without it.
      end.exited = true;
      throw;
    }
  });
  if (!end.fatal_code.empty()) end.exited = true;
  return end;
}

hdx::Library one_volume(std::vector<hdx::Document> docs, const std::string& entry, bool packed) {
  hdx::Library lib;
  lib.entry = entry;
  auto& vol = lib.add_domain("books", entry).add_volume(1, packed ? "vol1.ddb_packed" : "vol1.ddb");
  for (auto& d : docs) vol.add_document(std::move(d));
  return lib;
}

std::vector<KeyCode> f7(std::string_view pattern) {
  std::vector<KeyCode> k{key::F7};
  // Through unsigned char, byte 0xE9 becomes 233 even where char is signed.
  for (char c : pattern) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  k.push_back(key::Enter);
  return k;
}

void put_be32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}
void put_le32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}
std::uint32_t get_le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // From the highest byte down: 01 02 00 00 gives 0x0201, 513.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace lumo::testing
