// A volume file on any bytes, plain or packed (the first input byte chooses),
// reached as the reader reaches it: names looked up with find_name, the
// document found opened with select_document and read to its end, and the
// file searched as the user-document file is. Every
// damaged volume must end in a disk error screen or in a name not found.
#include <array>
#include <string_view>

#include "fuzz_support.h"

namespace {

constexpr std::string_view kConfig =
    "Config\nentry Main\ndomain d\nentry Main\nvolumes\n"
    "1 plain.ddb\n2 packed.ddb_packed\nendvolumes\nenddomain\nendconfig\n";

constexpr std::array<std::string_view, 6> kNames{"**Main", "**Cats", "**(packed)Dogs", "**(!pl)Index", "**List",
                                                 "Help"};

// Reads the open document in pieces, as the buffer pool does, up to a bound
// of the harness's own (a document may claim gigabytes of zeros).
void read_document(lumo::Library& lib) {
  std::array<std::uint8_t, 4096> piece{};
  std::int32_t at = 0;
  for (int i = 0; i < 64; ++i) {
    lib.doc_seek(at);
    const int n = lib.doc_read(piece.data(), static_cast<std::uint16_t>(piece.size()));
    if (n <= 0) return;
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  if (size == 0) return 0;
  static const bool configured = [] {
    fuzz::write_work_file("vol.cfg", kConfig);
    return true;
  }();
  (void)configured;
  const bool packed = (data[0] & 1) != 0;
  const std::string_view bytes = fuzz::as_text(data + 1, size - 1);
  fuzz::remove_work_file(packed ? "plain.ddb" : "packed.ddb_packed");
  fuzz::write_work_file(packed ? "packed.ddb_packed" : "plain.ddb", bytes);

  fuzz::FuzzReader f;
  fuzz::run_reader([&] {
    Library& lib = f.reader.library;
    lib.read_config("vol");
    for (std::string_view name : kNames) {
      DocId id;
      if (lib.find_name(name, id) == 1 && lib.select_document(id) == 1) read_document(lib);
    }
    // The user-document lookup reads the file without unpacking it and
    // passes over deleted entries.
    for (std::string_view name : kNames) (void)lib.lookup_plain_name(packed ? "packed.ddb_packed" : "plain.ddb", name);
  });
  return 0;
}
