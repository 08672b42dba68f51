// F7 far into a document reads the chunks ahead on several cores and passes
// over those that cannot hold a hit. It must stop at exactly the line and
// column that walking every line gives, stop at an end line as that walk
// does, and report a damaged chunk as the walk through the buffer pool does.
// The look-ahead is made to start at once, on blocks of one stored chunk, so
// that small documents cross many block and chunk boundaries.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "reader/search/pattern_match.h"
#include "tests/commands/scenario.h"
#include "tests/search/search_walk.h"

namespace lumo::testing {
namespace {

constexpr ScanAhead::Tuning kEager{.block_chunks = 1, .threads = 3, .min_walked = 0, .min_left = 0};

// `longest`: the longest line; a volume's lines fit a text buffer, a plain
// file's need not.
std::string random_document(std::mt19937& rng, int longest) {
  const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  std::string text = "[Random]\n\n";
  const int lines = 300 + pick(1500);
  for (int i = 0; i < lines; ++i) {
    const int kind = pick(200);
    if (kind == 0) {
      text += ".Fformat line with the word zebra\n";
    } else if (kind == 1 && pick(3) == 0) {
      text += pick(2) ? ".Q\n" : "/q the end\n";
    } else {
      // Mostly short lines; some longer than a text buffer, which the
      // buffer pool cuts into pieces that are lines of their own.
      const int length = kind < 4 ? longest - pick(2000) : pick(90);
      std::string line;
      for (int c = 0; c < length; ++c) {
        const int r = pick(300);
        line += r == 0 ? 'Z' : r == 1 ? 'z' : r == 2 ? '.' : r == 3 ? 'q' : r < 50 ? ' ' : static_cast<char>('b' + pick(20));
      }
      if (pick(40) == 0) line += pick(2) ? " Zebra" : " zEBRA";
      text += line + "\n";
    }
  }
  return text;
}

hdx::Library packed_volume(const std::string& text) {
  return one_volume({{.name = "Random", .kind = hdx::Kind::Text, .raw_text = text}}, "Random", "vol1.ddb_packed");
}

class ScanAheadSearch : public Scenario {
 protected:
  void f7(std::string_view typed) { press(f7_keys(typed)); }
  std::vector<Hit> walked_hits(std::string_view folded, std::size_t most) {
    return testing::walked_hits(t.reader, folded, most);
  }
  // F7 and then Enter alone until "Not found." or `most` hits: the hits found.
  std::vector<Hit> f7_hits(std::string_view typed, std::size_t most) {
    std::vector<Hit> hits;
    t.reader.search.set_search_pos(0);
    for (std::size_t i = 0; i <= most; ++i) {
      f7(i == 0 ? typed : "");
      if (message() == "Not found." || exit_status || hits.size() == most) break;
      hits.push_back({t.reader.search.found_line(), t.reader.search.found_column()});
    }
    return hits;
  }
  std::uint64_t chunks_decoded() { return t.reader.library.file_layer().chunks_decoded(); }
};

struct Layout {
  enum Kind { packed, plain_volume, text_file };
  const char* name;
  Kind kind;
};

class ScanAheadEquivalence : public ScanAheadSearch,
                             public ::testing::WithParamInterface<std::tuple<unsigned, Layout>> {};

TEST_P(ScanAheadEquivalence, StopsWhereTheLineWalkFindsTheHits) {
  const auto [seed, layout] = GetParam();
  std::mt19937 rng(seed);
  const std::string text = random_document(rng, layout.kind == Layout::text_file ? 10000 : 4094);
  if (layout.kind == Layout::packed) {
    write(packed_volume(text));
    start();
  } else if (layout.kind == Layout::plain_volume) {
    write(one_volume({{.name = "Random", .kind = hdx::Kind::Text, .raw_text = text}}, "Random"));
    start();
  } else {
    write(one_volume({{.name = "Main", .text = "[Main]\n"}}, "Main"));
    dir.write("notes.txt", text);
    start();
    DocId notes;
    ASSERT_TRUE(docid_make_file(notes, "notes.txt"));
    ASSERT_EQ(t.reader.navigator.open_doc(notes), 1);
  }
  t.reader.search.set_scan_tuning(kEager);
  for (const std::string typed : {"zebra", "ZE", "z", "zz", "qqq", "bra", "a z", "cZ", ".q", "q"}) {
    const std::vector<Hit> expected = walked_hits(fold_pattern(typed), 5);
    EXPECT_EQ(f7_hits(typed, 5), expected) << typed;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScanAheadEquivalence,
                         ::testing::Combine(::testing::Range(1u, 9u),
                                            ::testing::Values(Layout{"packed", Layout::packed},
                                                              Layout{"plain", Layout::plain_volume},
                                                              Layout{"file", Layout::text_file})),
                         [](const auto& param_info) {
                           return std::string(std::get<1>(param_info.param).name) + "_" +
                                  std::to_string(std::get<0>(param_info.param));
                         });

// Lines of 60 bytes, the word wanted on the given lines only.
std::string lines_with_word(int count, const std::vector<int>& word_lines) {
  std::string text = "[Lines]\n\n";
  for (int i = 0; i < count; ++i) {
    std::string line = "line " + std::to_string(i) + " of plain text without the word";
    if (std::find(word_lines.begin(), word_lines.end(), i) != word_lines.end()) line += " Quetzal";
    line.resize(59, '.');
    text += line + "\n";
  }
  return text;
}

// Where the hit lies: the first chunks, the last, both, none, around the
// block boundaries. The look-ahead must take over (far fewer chunks decoded
// through the file layer than the walk decodes) and still find what the
// walk finds.
struct Placement {
  const char* name;
  std::vector<int> word_lines;
};
constexpr int kLines = 6000;  // about 350 KiB: 45 stored chunks

class ScanAheadPlacement : public ScanAheadSearch, public ::testing::WithParamInterface<Placement> {};

TEST_P(ScanAheadPlacement, FindsWhatTheWalkFindsReadingAhead) {
  write(packed_volume(lines_with_word(kLines, GetParam().word_lines)));
  start();
  const std::vector<Hit> expected = walked_hits("quetzal", 10);
  ASSERT_EQ(expected.size(), GetParam().word_lines.size());
  t.reader.search.set_scan_tuning({.block_chunks = 2, .threads = 2, .min_walked = 4096, .min_left = 0});
  const std::uint64_t before = chunks_decoded();
  EXPECT_EQ(f7_hits("quetzal", 10), expected);
  if (GetParam().word_lines.empty()) {
    EXPECT_LT(chunks_decoded() - before, 20u) << "the look-ahead did not take over";
  }
}

INSTANTIATE_TEST_SUITE_P(Hits, ScanAheadPlacement,
                         ::testing::Values(Placement{"none", {}}, Placement{"first_line", {0}},
                                           Placement{"last_line", {kLines - 1}},
                                           Placement{"first_and_last", {1, kLines - 1}},
                                           Placement{"near_block_ends", {136, 137, 138, 2730, 2731, 5460}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A damaged chunk ahead: the fault the walk through the buffer pool reports
// (a chunk that does not decode), unless a hit comes first; with the
// look-ahead and without.
class ScanAheadDamage : public ScanAheadSearch, public ::testing::WithParamInterface<bool> {};

TEST_P(ScanAheadDamage, DamagedChunkGivesTheWalksFault) {
  write(packed_volume(lines_with_word(kLines, {2000})));
  damage_chunk(dir.path() / "vol1.ddb_packed", 30);
  start();
  const std::vector<Hit> expected = walked_hits("quetzal", 1);
  ASSERT_EQ(expected.size(), 1u);
  if (GetParam()) t.reader.search.set_scan_tuning(kEager);
  EXPECT_EQ(f7_hits("quetzal", 1), expected);
  f7("absent");
  EXPECT_EQ(t.reader.service.last_error_code(), "vu465");
  EXPECT_TRUE(exit_status.has_value());
}

INSTANTIATE_TEST_SUITE_P(ReadAhead, ScanAheadDamage, ::testing::Bool());

// "/" with a literal walks the same way: the same count, the same matches
// stepped through, read ahead or not.
class IncrementalScanAhead : public ScanAheadSearch, public ::testing::WithParamInterface<unsigned> {
 protected:
  // From the top: "/", the pattern, Enter, then Ctrl-N a few times; the
  // message and the first line shown after each.
  std::vector<std::string> steps(std::string_view pattern) {
    std::vector<std::string> seen;
    press({key::Home});
    std::vector<KeyCode> k{'/'};
    for (char c : pattern) k.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
    k.push_back(key::Enter);
    press(k);
    for (int i = 0; i < 4; ++i) {
      seen.push_back(message() + " @" + std::to_string(t.reader.screen.win_first_shown()));
      press({key::CtrlN});
    }
    return seen;
  }
};

TEST_P(IncrementalScanAhead, CountsAndStepsAsTheWholeWalk) {
  std::mt19937 rng(GetParam());
  write(packed_volume(random_document(rng, 4094)));
  start();
  for (const std::string pattern : {"zebra", "ZE", "qqq", "a z", ".q", "bz"}) {
    t.reader.incremental_search.set_scan_tuning({.min_walked = 1 << 30});
    const std::vector<std::string> walked = steps(pattern);
    t.reader.incremental_search.set_scan_tuning(kEager);
    EXPECT_EQ(steps(pattern), walked) << pattern;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalScanAhead, ::testing::Range(1u, 5u));

}  // namespace
}  // namespace lumo::testing
