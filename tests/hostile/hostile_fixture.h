// What the hostile-input tests share: a library written by hdx_writer into
// a temporary folder (the current folder), its files damaged in place, the
// reader started on it with a key script, and how the run ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "platform/key_codes.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

// How a run of the reader ended.
struct RunEnd {
  std::string fatal_code;  // the error code of the fatal error screen, or ""
  bool exited = false;     // the process ended (exit prompt or fatal error)
};

class HostileTest : public ::testing::Test {
 protected:
  // Writes the library (configuration base name "lumo").
  void write(const hdx::Library& lib);
  // The bytes of a written file, and replacing them.
  std::string file(const std::string& name) const;
  void put(const std::string& name, const std::string& bytes) const;
  // Overwrites every `from` in the contents of a written volume with `to`
  // (of the same length, so nothing moves); a packed volume is packed again.
  // This makes the damage the writer refuses to write.
  void damage(const std::string& volume, const std::string& from, const std::string& to);

  // Starts the reader with the keys; returns when they are used up or the
  // process ended.
  RunEnd start(const std::vector<KeyCode>& keys);
  std::string message() const { return t.pc.row_text(24).substr(1, 54); }

  TempDir dir{true};
  TestReader t;
  hdx::BuiltLibrary built;
};

// A library of one domain with volume 1 ("vol1.ddb", or packed) holding the documents.
hdx::Library one_volume(std::vector<hdx::Document> docs, const std::string& entry, bool packed = false);

// F7, the pattern, Enter.
std::vector<KeyCode> f7(std::string_view pattern);

// Numbers in library files.
void put_be32(std::string& s, std::size_t at, std::uint32_t v);
void put_le32(std::string& s, std::size_t at, std::uint32_t v);
std::uint32_t get_le32(const std::string& s, std::size_t at);

}  // namespace lumo::testing
