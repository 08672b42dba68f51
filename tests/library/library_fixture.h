// A library in a temporary folder (the current folder while it lives) and a
// fresh reader over it.
#pragma once

#include <cstdint>
#include <string>

#include "tests/library/volume_fixture.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

class LibraryFixture {
 public:
  // Writes lib.cfg and reads it.
  void configure(const std::string& text) {
    dir.write("lib.cfg", text);
    ASSERT_EQ(fatal_code_of(t, [&] { t.reader.library.read_config("lib"); }), "");
  }
  void write(const std::string& name, const std::string& bytes) { dir.write(name, bytes); }
  Library& library() { return t.reader.library; }

  // Reads the whole open document, `piece` bytes at a time, each read after its own seek.
  std::string read_open_document(std::uint16_t piece = 4096) {
    std::string out;
    std::string buffer(piece, '\0');
    for (;;) {
      library().doc_seek(static_cast<std::int32_t>(out.size()));
      const int n = library().doc_read(reinterpret_cast<std::uint8_t*>(buffer.data()), piece);
      if (n <= 0) return out;
      out.append(buffer, 0, static_cast<std::size_t>(n));
    }
  }

  TempDir dir{true};
  TestReader t;
};

}  // namespace lumo::testing
