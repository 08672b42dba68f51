// F7 in an index far from its start reads the chunks ahead on several cores
// and gives the outline filter the lines that cannot hold the pattern
// without searching them. The Search Buffer, the messages, the screen and
// the document shown afterwards must be exactly those of the walk through
// the buffer pool that feeds every line: random indexes of many chunks
// (outline levels up and down, link mark lines, empty lines, format lines,
// lines that are no outline entry, end lines, folded letters and accented
// forms), in packed and plain volumes. A plain volume is then damaged in
// place: lines longer than a text buffer (cut by the pool into pieces that
// are lines of their own), entries two levels deeper than the line before.
// The look-ahead is made to start at once, on blocks of one stored chunk.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "reader/search/index_filter.h"
#include "tests/commands/scenario.h"
#include "tests/search/search_walk.h"

namespace lumo::testing {
namespace {

constexpr ScanAhead::Tuning kEager{.block_chunks = 1, .threads = 3, .min_walked = 0, .min_left = 0};
constexpr ScanAhead::Tuning kWalkOnly{.min_walked = 1 << 30};

// Replaced in a plain volume after it is written (same lengths): an entry
// two levels deeper than it was written, a line end taken out.
const std::string kDeeper = "@@@@@@@@@@";
const std::string kJoined = "<<\r\n";

std::string entry(int level, const std::string& text) { return "\x1E   " + std::string(5 * level, ' ') + text + "\r\n"; }

// The words of the entries; "marker" only ever stands in lines that are no
// outline entry, "zebra" in both.
const std::vector<std::string> kWords = {"zebra", "Zebra", "ZEBRA", "Caf\x82", "\x82t\x82", "\x90T\x90", "cafe",
                                         "volumes", "chunks", "and", "links", "Quartz", "qu", "e", "x"};

struct IndexText {
  std::string text;
  bool damaged = false;  // holds kDeeper or kJoined
};

// An index the writer takes: no level more than one deeper than the line
// before (every line counts with its level), at most level 9, lines short
// enough for the Search Buffer. `damage`: some entries marked kDeeper and
// some runs of lines to be joined into one longer than a text buffer.
IndexText random_index(std::mt19937& rng, bool damage) {
  const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  const auto words = [&](int most) {
    std::string s = kWords[static_cast<std::size_t>(pick(static_cast<int>(kWords.size())))];
    for (int n = pick(most); n > 0; --n) s += " " + kWords[static_cast<std::size_t>(pick(static_cast<int>(kWords.size())))];
    return s;
  };
  IndexText out;
  out.text = "[Random index]\r\n";
  int previous = 0;  // the level of the line before, as the writer counts it
  bool outline = false;
  const int lines = 500 + pick(4000);
  const bool ends = pick(3) == 0;  // an end line somewhere
  const int rare = 1 + pick(30);   // one line in `rare` holds zebra
  for (int i = 0; i < lines; ++i) {
    std::string line;
    const int kind = pick(100);
    if (ends && pick(lines) == 0) {
      line = pick(2) ? ".Q\r\n" : "/q the end\r\n";
    } else if (kind < 3) {
      line = "[marker " + words(3) + "]\r\n";
    } else if (kind < 5) {
      line = "\r\n";
    } else if (kind < 7) {
      line = "xmarker " + words(4) + "\r\n";  // its second byte is no blank
    } else if (kind < 8) {
      line = ".Fmarker zebra\r\n";
    } else if (kind < 9) {
      line = "\x1E  a\r\n";  // shorter than 7 bytes: level 0
    } else if (damage && kind < 10 && i > 50) {
      // Thirty lines of 150 bytes, one line once joined, a link mark
      // line: the pool's pieces of it after the first begin anywhere. Or
      // three, an entry longer than the Search Buffer's room after 3796.
      const int joined = pick(3) == 0 ? 3 : 30;
      for (int k = 0; k < joined; ++k) {
        std::string piece = (k > 0 ? " " : joined == 3 ? "\x1E   " : "[") + words(20);
        piece.resize(146, pick(2) ? 'y' : 'z');
        out.text += piece + kJoined;
      }
      out.damaged = true;
      line = "[after the long line]\r\n";
    } else {
      const int level = outline ? std::min(pick(previous + 2), kMaxOutlineLevel) : 0;
      std::string text = words(6);
      if (pick(rare) == 0) text += pick(2) ? " zebra" : " and ZEBRA";
      if (damage && outline && pick(40) == 0) {  // the first entry stays at level 0
        text = kDeeper + text;
        out.damaged = true;
      }
      line = entry(level, text);
      outline = true;
    }
    previous = outline_level(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()));
    out.text += line;
  }
  return out;
}

void replace_in_file(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  in.close();
  std::string s = bytes.str();
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << s;
}

hdx::Library index_library(const std::string& text, bool packed) {
  hdx::Library lib;
  lib.entry = "Index";
  auto& dom = lib.add_domain("test", "Index");
  auto& vol = dom.add_volume(1, packed ? "vol1.ddb_packed" : "vol1.ddb");
  vol.add_document({.name = "Index", .kind = hdx::Kind::Index, .raw_text = text, .unlinked_lines = true});
  return lib;
}

// What an index search leaves: the message, the screen, the document shown
// and, for the Search Buffer, its length and every line of it.
struct Outcome {
  std::string message;
  std::vector<std::string> screen;
  char shown_kind = 0;
  int memdoc_length = 0;
  std::string buffer_lines;
  std::optional<int> exit_status;
  std::string error_code;
  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "message \"" << o.message << "\", kind " << o.shown_kind << ", length " << o.memdoc_length << ", error "
     << o.error_code << "\n";
  for (const std::string& row : o.screen) os << "  |" << row << "\n";
  return os;
}

class IndexSearchEquivalence : public Scenario, public ::testing::WithParamInterface<std::tuple<unsigned, bool>> {
 protected:
  // F7 with the pattern in the index, then back to the index.
  Outcome search(const std::string& typed, const ScanAhead::Tuning& tuning) {
    t.reader.search.set_scan_tuning(tuning);
    press(f7_keys(typed));
    Outcome o;
    o.message = message();
    for (int r = 0; r < 25; ++r) o.screen.push_back(row(r));
    o.shown_kind = static_cast<char>(t.reader.document.current().ref.kind());
    o.memdoc_length = t.reader.library.memdoc_length();
    o.exit_status = exit_status;
    o.error_code = t.reader.service.last_error_code();
    if (o.shown_kind == kDocidMemory && !exit_status) {
      std::uint16_t length = 0;
      for (const std::uint8_t* line = t.reader.document.line_walk(nullptr, length); line != nullptr;
           line = t.reader.document.line_walk(line, length))
        o.buffer_lines.append(reinterpret_cast<const char*>(line), length);
      press({key::F6});
    }
    return o;
  }
  std::uint64_t chunks_decoded() { return t.reader.library.file_layer().chunks_decoded(); }
};

TEST_P(IndexSearchEquivalence, SameAsTheLineWalk) {
  const auto [seed, packed] = GetParam();
  std::mt19937 rng(seed);
  const IndexText index = random_index(rng, !packed);
  write(index_library(index.text, packed));
  if (index.damaged) {
    replace_in_file(dir.path() / "vol1.ddb", kDeeper, std::string(kDeeper.size(), ' '));
    replace_in_file(dir.path() / "vol1.ddb", kJoined, std::string(kJoined.size(), '<'));
  }
  start();
  ASSERT_TRUE(t.reader.document.is_index());
  // Folded letters and accented forms, hits at line starts and ends, hits
  // only in lines that are no outline entry, none at all.
  for (const std::string typed : {"zebra", "ZEBRA", " zebra", "CAFE", "caf\x82", "ete", "\x90t", "e", "marker",
                                  "\x1E   ", "links", "qqqq", "q", "x z", "<<<"}) {
    const Outcome walked = search(typed, kWalkOnly);
    const Outcome ahead = search(typed, kEager);
    EXPECT_EQ(ahead, walked) << "pattern \"" << typed << "\"\nread ahead:\n" << ahead << "walked:\n" << walked;
    if (exit_status) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IndexSearchEquivalence,
                         ::testing::Combine(::testing::Range(1u, 13u), ::testing::Bool()),
                         [](const auto& param_info) {
                           return std::string(std::get<1>(param_info.param) ? "packed" : "damaged") + "_" +
                                  std::to_string(std::get<0>(param_info.param));
                         });

// An index of `count` entries under headings (one in ten), the word on the
// given entries only: about 60 bytes a line.
std::string entries_with_word(int count, const std::vector<int>& word_entries) {
  std::string text = "[Entries]\r\n";
  for (int i = 0; i < count; ++i) {
    std::string line = i % 10 == 0 ? "heading " : "entry ";
    line += std::to_string(i) + " on volumes, chunks and links";
    if (std::find(word_entries.begin(), word_entries.end(), i) != word_entries.end()) line += " Quetzal";
    text += entry(i % 10 == 0 ? 0 : 1, line);
  }
  return text;
}

// Where the hits lie: none, the first entries, the last, around the block
// boundaries, under one heading. The look-ahead must take over (far fewer
// chunks decoded through the file layer than the walk decodes) and build
// the Search Buffer the walk builds.
struct Placement {
  const char* name;
  std::vector<int> word_entries;
};
constexpr int kEntries = 6000;  // about 350 KiB: 45 stored chunks

// Every `step`th entry from `first` on.
std::vector<int> every_entry(int first, int step) {
  std::vector<int> entries;
  for (int e = first; e < kEntries; e += step) entries.push_back(e);
  return entries;
}

class IndexPlacement : public Scenario, public ::testing::WithParamInterface<Placement> {};

TEST_P(IndexPlacement, BuildsWhatTheWalkBuildsReadingAhead) {
  write(index_library(entries_with_word(kEntries, GetParam().word_entries), true));
  start();
  const auto search = [&](const ScanAhead::Tuning& tuning) {
    t.reader.search.set_scan_tuning(tuning);
    press(f7_keys("quetzal"));
    std::string lines;
    if (t.reader.document.current().ref.kind() == kDocidMemory) {
      std::uint16_t length = 0;
      for (const std::uint8_t* line = t.reader.document.line_walk(nullptr, length); line != nullptr;
           line = t.reader.document.line_walk(line, length))
        lines.append(reinterpret_cast<const char*>(line), length);
      press({key::F6});
    }
    return message() + "\n" + lines;
  };
  const std::string walked = search(kWalkOnly);
  // Each hit brings its heading along, after the title and an empty line.
  const std::vector<int>& hits = GetParam().word_entries;
  std::set<int> headings;
  for (const int e : hits) headings.insert(e / 10);
  if (hits.empty()) {
    EXPECT_EQ(walked, "Not found.\n");
  } else if (hits.size() < 20) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(walked.begin(), walked.end(), '\n')),
              1 + 2 + headings.size() + hits.size())
        << walked;
  }
  const std::uint64_t before = t.reader.library.file_layer().chunks_decoded();
  EXPECT_EQ(search({.block_chunks = 2, .threads = 2, .min_walked = 4096, .min_left = 0}), walked);
  EXPECT_LT(t.reader.library.file_layer().chunks_decoded() - before, 20u) << "the look-ahead did not take over";
}

INSTANTIATE_TEST_SUITE_P(Hits, IndexPlacement,
                         ::testing::Values(Placement{"none", {}}, Placement{"first_entry", {1}},
                                           Placement{"last_entry", {kEntries - 1}},
                                           Placement{"near_block_ends", {271, 272, 273, 2731, 2732, 5461}},
                                           Placement{"one_heading", {5991, 5993, 5995}},
                                           Placement{"filling_the_buffer", every_entry(100, 37)}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The faults of the walk through the pool, read ahead or not: a damaged
// chunk ahead (one that does not decode), and a first outline entry far
// into the index that is not at level 0.
class IndexSearchFaults : public Scenario, public ::testing::WithParamInterface<bool> {
 protected:
  void search(const std::string& typed) {
    t.reader.search.set_scan_tuning(GetParam() ? kEager : kWalkOnly);
    std::vector<KeyCode> keys = f7_keys(typed);
    keys.push_back(key::Esc);  // the key the error screen waits for
    press(keys);
  }
};

TEST_P(IndexSearchFaults, DamagedChunkGivesTheWalksFault) {
  write(index_library(entries_with_word(kEntries, {2000}), true));
  damage_chunk(dir.path() / "vol1.ddb_packed", 30);
  start();
  search("quetzal");
  EXPECT_EQ(t.reader.service.last_error_code(), "vu465");
  EXPECT_TRUE(exit_status.has_value());
}

TEST_P(IndexSearchFaults, FirstEntryNotAtLevelZeroFarIn) {
  std::string text = "[Entries]\r\n";
  for (int i = 0; i < 400; ++i) text += "[a link mark line, number " + std::to_string(i) + "]\r\n";
  text += entry(0, kDeeper + "first entry");
  for (int i = 0; i < 100; ++i) text += entry(1, "entry " + std::to_string(i));
  write(index_library(text, false));
  replace_in_file(dir.path() / "vol1.ddb", kDeeper, std::string(kDeeper.size(), ' '));
  start();
  search("absent");
  EXPECT_EQ(t.reader.service.last_error_code(), "se125");
  EXPECT_TRUE(exit_status.has_value());
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, IndexSearchFaults, ::testing::Bool());

}  // namespace
}  // namespace lumo::testing
