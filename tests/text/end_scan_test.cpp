// The end of a long document found by scanning its bytes on several threads
// must give exactly what the forward walk gives: the same last lines, the
// same lines on the way back up, the same error for a damaged chunk. Each
// document is opened by two readers, one walking, one scanning, and their
// answers compared, over random documents with long lines, end lines early,
// late and cut by the scan's pieces, and damaged chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <random>
#include <string>
#include <vector>

#include "hdx/format.h"
#include "hdx/library.h"
#include "reader/library/file_layer.h"
#include "reader/service/byte_order.h"
#include "tests/text/text_fixture.h"

namespace lumo::testing {
namespace {

constexpr std::int64_t kPieceBytes = 32 * kChunkSize;  // what a scan's piece holds

// What a reader shows of a document's end: the last lines from the end up,
// every line on the way back to the top, and the error it stopped with.
struct EndView {
  std::vector<std::string> last_lines;    // positions and texts from the end up
  std::vector<TextPos> back_to_top;       // prev_line from the end to the top
  std::string again;                      // the end after Home, found a second time
  std::string fatal;
  std::uint64_t chunks_decoded = 0;

  bool operator==(const EndView& o) const {
    return last_lines == o.last_lines && back_to_top == o.back_to_top && again == o.again && fatal == o.fatal;
  }
};

std::string describe(TestReader& r, TextPos p) {
  const auto line = r.reader.document.line_at(p);
  return std::to_string(p) + ":" + std::string(line.begin(), line.end());
}

// Opens the document in a reader of its own, walking (threshold past any
// size) or scanning (threshold 0), steps down `down` lines and goes to its end.
EndView view_end(const DocId& id, std::int64_t threshold, bool walk_back, int down = 0) {
  TestReader r;
  r.reader.buffers.init();
  r.reader.library.read_config("lumo");
  EndView v;
  v.fatal = fatal_code_of(r, [&] {
    Document& d = r.reader.document;
    if (!d.setupdoc(id, false)) {
      v.fatal = "refused";
      return;
    }
    d.set_end_scan_threshold(threshold);
    for (TextPos p = d.next_line(0); p != 0 && down > 0; --down) p = d.next_line(p);
    const std::uint64_t before = r.reader.library.file_layer().chunks_decoded();
    TextPos p = d.prev_line(0);
    v.chunks_decoded = r.reader.library.file_layer().chunks_decoded() - before;
    for (int i = 0; i < 30 && p != 0; ++i, p = d.prev_line(p)) v.last_lines.push_back(describe(r, p));
    if (walk_back)
      for (p = d.prev_line(0); p != 0; p = d.prev_line(p)) v.back_to_top.push_back(p);
    d.next_line(0);
    v.again = describe(r, d.prev_line(0));
  });
  return v;
}

// Random text: lines of every length around a chunk's (long ones cut into
// several), end marks in the middle of lines, at the cuts of long lines and
// a byte past them, format lines, blank lines.
std::string random_text(std::mt19937& rng, std::size_t bytes, bool marks_at_cuts = true) {
  // Words, so that the text packs like text; marks and their letters among them.
  const std::vector<std::string> words = {"the ", "reader ", "quiet ", "Queen ", "q.", "/", ". ", "end ", "line ",
                                          "of ", "F", ".F ", "buffer ", "x", "Q"};
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::string text = "top\n";  // the header is cut from the text at a line feed, never in a long line
  while (text.size() < bytes) {
    std::size_t length;
    switch (pick(10)) {
      case 0: length = 4094 + pick(5); break;  // about a chunk
      case 1: length = 4097 + pick(20000); break;
      case 2: length = 0; break;
      default: length = pick(120); break;
    }
    std::string line;
    while (line.size() < length) line += words[pick(words.size())];
    line.resize(length);
    // An end mark inside a long line: at one of its cuts it ends the text.
    // Without them, no cut may start with an end mark's first byte.
    for (std::size_t at = 4096; !marks_at_cuts && at < line.size(); at += 4096)
      if (line[at] == '.' || line[at] == '/') line[at] = 'x';
    if (marks_at_cuts && length > 4096 && pick(3) == 0) {
      const std::size_t at = 4096 * (1 + pick(length / 4096)) + (pick(2) == 0 ? 0 : 1);
      if (at + 2 <= line.size()) line.replace(at, 2, pick(2) == 0 ? ".q" : "/Q");
    }
    if (!line.empty() && line[0] == '.' && pick(2) == 0) line[1] = 'F';  // a format line
    // Lines that would end the text are kept out here; the cases place them.
    if (line.size() >= 2 && (line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q')) line[1] = 'x';
    text += line + "\n";
  }
  return text;
}

class EndScanTest : public TextTest {
 protected:
  // A library of one document with these bytes as its text, in a packed
  // volume or a plain one. The builder refuses lines longer than a buffer,
  // which the reader must show all the same: it writes a text of the same
  // length with such lines broken, and the volume's bytes are then put right.
  DocId volume_document(const std::string& text, bool packed = true) {
    std::string broken = text;
    for (std::size_t i = 0, run = 0; i < broken.size(); ++i) {
      run = broken[i] == '\n' ? 0 : run + 1;
      if (run == 4000) broken[i] = '\n', run = 0;
    }
    hdx::Library lib;
    lib.entry = "Text";
    lib.add_domain("main", "Text").add_volume(1, "text.ddb").add_document(
        {.name = "Text", .kind = hdx::Kind::Text, .raw_text = broken});
    const hdx::BuiltLibrary built = hdx::write_library(lib, dir.path());
    std::ifstream in(dir.path() / "text.ddb", std::ios::binary);
    std::string volume((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = volume.find(broken);
    EXPECT_NE(at, std::string::npos);
    volume.replace(at, text.size(), text);
    if (packed) {
      const auto bytes = hdx::pack_volume(std::span(reinterpret_cast<const std::uint8_t*>(volume.data()), volume.size()));
      dir.write("text.ddb_packed", std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      std::ifstream cfg_in(dir.path() / "lumo.cfg", std::ios::binary);
      std::string cfg((std::istreambuf_iterator<char>(cfg_in)), std::istreambuf_iterator<char>());
      const std::size_t name = cfg.find("text.ddb");
      EXPECT_NE(name, std::string::npos);
      cfg.replace(name, 8, "text.ddb_packed");
      dir.write("lumo.cfg", cfg);
    } else {
      dir.write("text.ddb", volume);
    }
    return docid_for(1, built.place("Text").offset);
  }
  DocId packed(const std::string& text) { return volume_document(text, true); }
  // Where the text begins in the document, and the document in the volume.
  struct Place {
    std::int64_t doc_start = 0;
    std::int64_t header = 0;
  };
  Place place_of(const DocId& id) {
    TestReader r;
    r.reader.buffers.init();
    r.reader.library.read_config("lumo");
    EXPECT_TRUE(r.reader.document.setupdoc(id, false));
    return {r.reader.library.file_layer().doc_start(), r.reader.document.header_length()};
  }
  // Text offsets where the scan of a packed document cuts it into pieces.
  std::vector<std::size_t> piece_cuts(const Place& p, std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::int64_t at = (p.doc_start + p.header) / kPieceBytes + 1;; ++at) {
      const std::int64_t text_at = at * kPieceBytes - p.doc_start - p.header;
      if (text_at >= static_cast<std::int64_t>(size)) break;
      cuts.push_back(static_cast<std::size_t>(text_at));
    }
    return cuts;
  }
  void expect_same_end(const DocId& id, const std::string& what, bool walk_back = false, int down = 0) {
    const EndView walked = view_end(id, INT64_MAX, walk_back, down);
    const EndView scanned = view_end(id, 0, walk_back, down);
    EXPECT_TRUE(walked == scanned) << what << ": walked " << (walked.last_lines.empty() ? "-" : walked.last_lines[0])
                                   << " fatal " << walked.fatal << ", scanned "
                                   << (scanned.last_lines.empty() ? "-" : scanned.last_lines[0]) << " fatal "
                                   << scanned.fatal;
    EXPECT_FALSE(walked.last_lines.empty() && walked.fatal.empty()) << what << " again " << walked.again;
    // A long text was scanned, not walked: its chunks were left unread.
    if (walked.fatal.empty() && walked.chunks_decoded > 40) {
      EXPECT_LT(scanned.chunks_decoded, 20u) << what;
    }
  }
};

// Places an end line (".Q", ".q", "/Q" or "/q") at a line start near `at`.
void put_end_line(std::string& text, std::size_t at, const char* mark) {
  const std::size_t lf = text.rfind('\n', std::min(at, text.size() - 1));
  const std::size_t start = lf == std::string::npos ? 0 : lf + 1;
  text.insert(start, std::string(mark) + " end of the text\n");
}

TEST_F(EndScanTest, RandomDocumentsEndWhereTheWalkEnds) {
  std::mt19937 rng(20261224);
  struct Case {
    const char* what;
    std::size_t size;
    int end_line;  // -1 none; else per mille of the text where an end line goes
  } const cases[] = {
      {"no end line", 700000, -1},    {"an end line early", 600000, 40},  {"an end line half-way", 300000, 500},
      {"an end line in the last chunk", 300000, 999}, {"small, no end line", 20000, -1},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      std::string text = random_text(rng, c.size);
      if (c.end_line >= 0) put_end_line(text, text.size() * static_cast<std::size_t>(c.end_line) / 1000, ".Q");
      if (round == 2) text.pop_back();  // the last line without its line feed
      expect_same_end(packed(text), std::string(c.what) + " round " + std::to_string(round), c.size <= 300000);
      expect_same_end(plain("doc" + std::to_string(round) + ".txt", text), std::string(c.what) + ", plain file");
      if (round == 0) expect_same_end(volume_document(text, false), std::string(c.what) + ", plain volume");
      if (round == 1) expect_same_end(packed(text), std::string(c.what) + ", from 3000 lines down", false, 3000);
    }
  }
}

TEST_F(EndScanTest, EndMarksAtThePiecesCuts) {
  std::mt19937 rng(7);
  std::string text = random_text(rng, 900000, false);
  const Place place = place_of(packed(text));
  const std::vector<std::size_t> cuts = piece_cuts(place, text.size());
  ASSERT_GE(cuts.size(), 2u);
  // A line starting one byte before a cut, its "Q" in the next piece; a line
  // starting at the cut; one whose mark is cut but lies mid-line (no end).
  struct Case {
    const char* what;
    std::ptrdiff_t from_cut;
    bool line_start;
  } const cases[] = {{"mark cut by a piece boundary", -1, true},
                     {"mark at a piece's first byte", 0, true},
                     {"cut mark in the middle of a line", -1, false}};
  for (const Case& c : cases) {
    std::string changed = text;
    const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cuts[0]) + c.from_cut);
    // A line start exactly there (the byte before ends a line), or a mark
    // in the middle of a line.
    changed.replace(at - 1, 3, c.line_start ? "\n/q" : "x.Q");
    const DocId id = packed(changed);
    const EndView scanned = view_end(id, 0, false);
    expect_same_end(id, c.what);
    // The scan took its own way: it decoded far fewer chunks than the walk.
    EXPECT_LT(scanned.chunks_decoded, 10u) << c.what;
  }
}

TEST_F(EndScanTest, OneLineLongerThanManyBuffers) {
  // The whole text one line: the line before the end is found by reading
  // back to the text's start; an end mark at a cut of the line ends it.
  std::string line(600000, 'x');
  for (std::size_t i = 0; i < line.size(); i += 977) line[i] = '.';
  expect_same_end(packed(line + "\n"), "one long line", true);
  // After a first line the long line's cuts fall 4096 bytes apart from its start.
  std::string cut = "first\n" + line;
  cut.replace(6 + 4096 * 100, 2, ".Q");
  expect_same_end(packed(cut + "\n"), "one long line, ended at a cut");
  cut[6 + 4096 * 100] = 'x';
  cut.replace(7 + 4096 * 100, 2, ".Q");
  expect_same_end(packed(cut + "\n"), "one long line, a mark a byte past a cut");
  expect_same_end(packed(line + "\n" + line), "two long lines, no last line feed");
}

TEST_F(EndScanTest, DamagedChunksStopTheScanWhereTheyStopTheWalk) {
  std::mt19937 rng(99);
  std::string text = random_text(rng, 600000, false);
  put_end_line(text, text.size() / 2, "/Q");
  const std::size_t end_at = text.find("/Q end of the text");
  const Place place = place_of(packed(text));
  struct Case {
    const char* what;
    std::int64_t text_offset;  // a byte of the chunk damaged
    std::size_t field;         // the byte of the chunk record changed
    const char* fatal;         // what the walk stops with; nullptr: either
    bool table = false;        // the chunk's entry in the chunk table changed instead
  } const cases[] = {
      {"the logical position of a chunk before the end", 100000, 6, "vu427"},
      {"the compressed data of a chunk before the end", 200000, 40, nullptr},
      {"a chunk far after the end", static_cast<std::int64_t>(end_at) + 100000, 6, ""},
      {"the chunk after the end's", static_cast<std::int64_t>(end_at) + 4200, 6, nullptr},
      {"the end's own chunk", static_cast<std::int64_t>(end_at), 6, "vu427"},
      {"a chunk table entry before the end", 150000, 0, "vu424", true},
      {"a chunk table entry far after the end", static_cast<std::int64_t>(end_at) + 100000, 1, "", true},
  };
  for (const Case& c : cases) {
    const DocId id = packed(text);
    const std::int64_t chunk = (place.doc_start + place.header + c.text_offset) / kChunkSize;
    {
      std::fstream f(dir.path() / "text.ddb_packed", std::ios::in | std::ios::out | std::ios::binary);
      std::uint8_t entry[4];
      f.seekg(4 * chunk);
      f.read(reinterpret_cast<char*>(entry), 4);
      f.seekp(c.table ? 4 * chunk + static_cast<std::int64_t>(c.field)
                      : get_le32(entry) + static_cast<std::int64_t>(c.field));
      f.put(static_cast<char>(0x5A));
    }
    const EndView walked = view_end(id, INT64_MAX, false);
    if (c.fatal != nullptr) {
      EXPECT_EQ(walked.fatal, c.fatal) << c.what << " chunk " << chunk << " end at " << end_at << " last "
                                       << (walked.last_lines.empty() ? "" : walked.last_lines[0].substr(0, 20));
    }
    expect_same_end(id, c.what);
  }
}

// With the chunk starts forgotten (only the last few documents' are kept),
// a step back reads backward from the chunk instead of forward from the
// top: the lines must be those of the forward walk, long lines included.
TEST_F(EndScanTest, StepsBackWithoutKnownStartsGiveTheLinesOfTheWalk) {
  std::mt19937 rng(31);
  for (bool cuts : {false, true}) {
    const std::string text = random_text(rng, 150000, cuts);
    const DocId id = plain(cuts ? "cuts.txt" : "plain.txt", text);
    set_up(id);
    const std::vector<TextPos> forward = lines_forward();
    ASSERT_GT(forward.size(), 10u);
    const std::size_t last = static_cast<std::size_t>(forward.back() - POS_BIAS);
    EXPECT_TRUE(cuts || text.size() - last <= 4097) << "the text ends at its last line: " << last;
    const std::vector<std::string> forward_texts = texts(forward);
    // From the end, every step back with nothing known below the chunk.
    std::vector<TextPos> backward;
    for (TextPos p = doc().prev_line(0); p != 0; p = doc().prev_line(p)) {
      backward.push_back(p);
      pool().forget_chunk_starts(id);
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward) << (cuts ? "with end marks at cuts" : "");
    EXPECT_EQ(texts(backward), forward_texts);
  }
}

}  // namespace
}  // namespace lumo::testing
