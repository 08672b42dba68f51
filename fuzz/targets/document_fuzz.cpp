// A stored document on any bytes (its length field, header records, link
// record, lines, format and end lines), in a plain or a packed volume, or a
// plain text file or contents list (flag byte first: 1 packed, 2 user copy,
// 4 plain file): set up with setupdoc, then walked line by line to its end
// and back, and its links stepped through; then opened as the reader opens
// it and worked with the window, cursor and search commands.
// A damaged document is refused or ends in an error screen; no walk may
// loop or overrun.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "hdx/format.h"
#include "small_library.h"

namespace {

constexpr std::string_view kConfig =
    "Config\nentry Main\ndomain manuals\nentry Main\nvolumes\n"
    "0 norvale.ddb\n1 man1.ddb_packed\n2 plain.ddb\n8 doc.ddb\n9 doc.ddb_packed\nendvolumes\nenddomain\nendconfig\n";

// The document sits at offset 4 of the document area, after a volume
// header whose name directory leads to it by the name its entry holds.
constexpr std::uint32_t kOffset = 4;
constexpr std::size_t kNameAt = 50;

std::string volume_around(std::string_view doc) {
  std::string v(hdx::kDocAreaBase + kOffset, '\0');
  v[14] = 0x02;  // V = 514 (128 slots), big-endian
  v[15] = 0x02;
  if (doc.size() > kNameAt) {
    const std::string_view name = doc.substr(kNameAt, doc.substr(kNameAt).find('\0'));
    v[18 + 4 * (hdx::name_hash(name) % hdx::kSlots)] = static_cast<char>(kOffset);  // little-endian
  }
  v += doc;
  return v;
}

// More steps than any document of the input's size has lines: a walk that
// takes them does not end.
constexpr int kMaxSteps = 1 << 20;

// End, PgUp, Home, PgDn, Down, Up, Tab, Space, Alt-F8 twice, F7 "e" Enter,
// Shift-F7, End, Enter, F6.
const std::vector<lumo::KeyCode> kCommands = {0x14F, 0x149, 0x147, 0x151, 0x150, 0x150, 0x148, 0x09,
                                              ' ',   0x16F, 0x16F, 0x141, 'e',   0x0D,  0x15A, 0x14F,
                                              0x0D,  0x140};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  if (size == 0) return 0;
  fuzz::write_small_library(fuzz::work_dir());
  static const bool configured = [] {
    fuzz::write_work_file("doc.cfg", kConfig);
    return true;
  }();
  (void)configured;
  const std::string volume = volume_around(fuzz::as_text(data + 1, size - 1));
  const bool plain_file = (data[0] & 4) != 0;
  bool packed = !plain_file && (data[0] & 1) != 0;
  if (packed) {
    try {
      const auto bytes = hdx::pack_volume(std::span(reinterpret_cast<const std::uint8_t*>(volume.data()), volume.size()));
      fuzz::write_work_file("doc.ddb_packed", fuzz::as_text(bytes.data(), bytes.size()));
    } catch (const std::exception&) {
      packed = false;  // the writer cannot pack these bytes
    }
  }
  if (!packed) fuzz::write_work_file("doc.ddb", volume);
  if (plain_file) fuzz::write_work_file("doc.txt", fuzz::as_text(data + 1, size - 1));
  DocId id = docid_for(packed ? 9 : 8, kOffset);
  if (plain_file) docid_make_file(id, "doc.txt");
  const bool user_copy = (data[0] & 2) != 0;
  // The user's copy of the document is the same document in the user file.
  if (user_copy) {
    fuzz::write_work_file("norvale.usr", volume);
  } else {
    fuzz::remove_work_file("norvale.usr");
  }

  fuzz::FuzzReader f;
  fuzz::run_reader([&] {
    Reader& r = f.reader;
    r.library.read_config("doc");
    r.buffers.init();
    if (r.document.setupdoc(id, user_copy ? 1 : 0) != 1) return;
    Document& d = r.document;
    if (std::getenv("LUMO_FUZZ_SHOW") != nullptr) std::fprintf(stderr, "set up: volume %u\n", docid_volume(d.ref()));
    int steps = 0;
    for (TextPos p = d.next_line(0); p != 0; p = d.next_line(p))
      if (++steps > kMaxSteps) std::abort();
    for (TextPos p = d.prev_line(0); p != 0; p = d.prev_line(p))
      if (++steps > 2 * kMaxSteps) std::abort();
    for (TextPos p = d.raw_next_line(0); p != 0; p = d.raw_next_line(p))
      if (++steps > 3 * kMaxSteps) std::abort();
    for (LinkHandle h = d.next_link(0); h != 0; h = d.next_link(h))
      if (++steps > 4 * kMaxSteps) std::abort();
    for (LinkHandle h = d.prev_link(0); h != 0; h = d.prev_link(h)) {
      (void)d.link_label(h);
      if (++steps > 5 * kMaxSteps) std::abort();
    }
    (void)d.find_link("A");
    (void)d.is_key_link("A");
  });

  // The commands, on a reader brought up as start-up does.
  fuzz::FuzzReader g;
  fuzz::run_reader([&] {
    Reader& r = g.reader;
    r.video.screen_init();
    r.library.read_config("doc");
    r.buffers.init();
    r.control.build_key_dispatch();
    r.video.clear_screen();
    r.screen.win_clear();
    if (r.navigator.open_document(id, user_copy ? 1 : 0) != 1) return;
    g.pc.push_keys(kCommands);
    r.control.main_control();
  });
  return 0;
}
