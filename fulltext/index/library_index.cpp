/*
 * Answers queries from the SQLite index. open() checks the format, loads the file stamps and the
 * totals, and registers the frequency function, without which the statement in scored_rows() could
 * not be prepared. search() first collects the rows whose title alone satisfies the query, then
 * has scored_rows() gather phrase counts and lengths for all matching rows and score them. Only
 * the best rows are sorted and looked up in docs, and the source is read again for their lines.
 */
#include "fulltext/index/library_index.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>

#include "fulltext/hit_lines.h"
#include "fulltext/index/index_writer.h"
#include "fulltext/ranking.h"

namespace fulltext {

namespace {

constexpr const char* kFrequencies = "lumo_frequencies";

// lumo_frequencies(words): each phrase's occurrences in the row (title and
// text together) as 32-bit numbers in phrase order, what the scan's
// DocumentMatcher counts. FTS5's bm25() would give the score itself, but
// it looks up each row's length with a query of its own, which on a word
// that every document holds is most of the search.
void phrase_frequencies(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* out, int, sqlite3_value**) {
  const int phrases = api->xPhraseCount(fts);
  // One counter for each phrase, so a phrase without a place in the row still takes its four
  // bytes; scored_rows() relies on that fixed size.
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(std::max(phrases, 0)), 0);
  for (int p = 0; p < phrases; ++p) {
    Fts5PhraseIter it;
    int column = 0, offset = 0;
    if (api->xPhraseFirst(fts, p, &it, &column, &offset) != SQLITE_OK) {
      sqlite3_result_error(out, "cannot read a phrase's places", -1);
      return;
    }
    // The iterator reports a negative column once the phrase has no more places. The column is
    // otherwise ignored, so title and body add to the same counter.
    for (; column >= 0; api->xPhraseNext(fts, &it, &column, &offset)) ++counts[static_cast<std::size_t>(p)];
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, as the vector is gone when this function
  // returns. The numbers are in the machine's own byte order, which is enough because they are
  // read back in the same process.
  sqlite3_result_blob(out, counts.data(), static_cast<int>(counts.size() * sizeof(std::uint32_t)), SQLITE_TRANSIENT);
}

void add_frequencies_function(Database& db) {
  fts5_api* api = nullptr;
  auto get = db.prepare("SELECT fts5(?1)");
  // FTS5 writes its API pointer through the bound address only when the statement runs, so the run
  // comes before the null test inside the condition.
  if (sqlite3_bind_pointer(get.handle(), 1, &api, "fts5_api_ptr", nullptr) != SQLITE_OK || (get.run(), api == nullptr))
    throw IndexError("index: full-text search is not available");
  if (api->xCreateFunction(api, kFrequencies, nullptr, phrase_frequencies, nullptr) != SQLITE_OK)
    throw IndexError("index: cannot add the frequency function");
}

// A row of FTS5's table of document lengths: a varint of words per column
// (SQLite's varints: 7 bits a byte, high bit set on all but the last, a
// ninth byte of 8 bits). The words of all columns; nullopt when damaged.
std::optional<std::uint64_t> document_length(std::span<const std::uint8_t> sizes) {
  // The bytes 81 00 05 (hex) are two columns: 81 gives 1 and goes on, 00 makes it 1 << 7 = 128 and
  // ends it, then 05 is 5, for a total of 133.
  std::uint64_t total = 0;
  for (std::size_t at = 0; at < sizes.size();) {
    std::uint64_t v = 0;
    std::size_t n = 0;
    for (;; ++n) {
      // The bytes ran out inside a varint.
      if (at + n >= sizes.size()) return std::nullopt;
      const std::uint8_t b = sizes[at + n];
      if (n == 8) {
        v = v << 8 | b;
        break;
      }
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) break;
    }
    at += n + 1;
    // Checking v before the sum keeps the addition from wrapping, and the limit lets scored_rows()
    // narrow the total to 32 bits without loss.
    if (v > std::numeric_limits<std::uint32_t>::max() || total + v > std::numeric_limits<std::uint32_t>::max())
      return std::nullopt;
    total += v;
  }
  return total;
}

}  // namespace

LibraryIndex::LibraryIndex(const std::filesystem::path& file) : db_(file, Database::Mode::ReadOnly) {}

LibraryIndex LibraryIndex::open(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw IndexError("no index " + file.string());
  LibraryIndex index(file);
  try {
    auto format = index.db_.prepare("SELECT value FROM meta WHERE key = 'format'");
    // A missing format row counts as another format.
    if (!format.step() || format.text(0) != kIndexFormat) throw IndexError(file.string() + ": an index of another format");
    auto files = index.db_.prepare("SELECT name, present, size, mtime_ns FROM files");
    while (files.step())
      index.files_.push_back({files.text(0), files.integer(1) != 0, static_cast<std::uint64_t>(files.integer(2)),
                              files.integer(3)});
    auto count = index.db_.prepare("SELECT count(*) FROM docs");
    if (count.step()) index.documents_ = static_cast<std::size_t>(count.integer(0));
    auto words = index.db_.prepare("SELECT value FROM meta WHERE key = 'words'");
    if (words.step()) {
      const std::string w = words.text(0);
      // At most 19 digits, so the largest value, 10^19 - 1, still fits the 64 bits of stoull.
      // Without a words row, words_ stays unset and scored_rows() counts the words itself.
      if (w.empty() || w.size() > 19 || w.find_first_not_of("0123456789") != std::string::npos)
        throw IndexError("a bad count of words");
      index.words_ = std::stoull(w);
    }
    add_frequencies_function(index.db_);
  } catch (const IndexError& e) {
    throw IndexError(file.string() + ": not a library index (" + e.what() + ")");
  }
  return index;
}

std::vector<std::string> LibraryIndex::changed_files(const StampFunction& stamp_now) const {
  std::vector<std::string> changed;
  for (const FileStamp& was : files_) {
    FileStamp now = stamp_now(was.name);
    // The stamps are compared by presence, size and time only; a different name in the fresh stamp
    // must not count as a change.
    now.name = was.name;
    if (!(now == was)) changed.push_back(was.name);
  }
  return changed;
}

SearchResults LibraryIndex::search(const Query& query, const DocumentSource& source, const SearchOptions& options) {
  SearchResults results;
  results.documents = documents_;
  if (query.empty()) return results;
  const std::string expr = query.fts5_expression();

  std::unordered_map<std::int64_t, std::uint32_t> in_title;  // id: the title's words
  auto titles = db_.prepare("SELECT rowid FROM words WHERE words MATCH ?1");
  // The column filter covers the whole expression, so a row is listed only if its title satisfies
  // the query without help from the body.
  titles.bind(1, "{title} : (" + expr + ")");
  auto title_words = db_.prepare("SELECT title_words FROM docs WHERE id = ?1");
  while (titles.step()) {
    title_words.bind(1, titles.integer(0));
    // Falls back to 1 when docs has no such row, because a count of 0 would mean that the title
    // does not match.
    in_title[titles.integer(0)] = title_words.step() ? static_cast<std::uint32_t>(title_words.integer(0)) : 1;
    title_words.reset();
  }

  std::vector<Row> rows = scored_rows(query, in_title);
  results.matched = rows.size();
  const std::size_t keep = std::min(options.max_hits, rows.size());
  // Only the first `keep` places are put in order: with 500 rows and max_hits 20, the other 480
  // are cut off unsorted. The id settles ties, so equal scores come out in library order.
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end(),
                    [](const Row& a, const Row& b) {
                      return ranks_before(a.title_words, a.score, a.id, b.title_words, b.score, b.id);
                    });
  rows.resize(keep);

  auto doc = db_.prepare("SELECT kind, volume, offset, file, title, user_copy FROM docs WHERE id = ?1");
  for (const Row& r : rows) {
    doc.bind(1, r.id);
    // Every row of words was written with a docs row of the same id, so a missing one means a
    // damaged index.
    if (!doc.step()) throw IndexError("index: a document of the words is missing");
    Hit h;
    h.key = doc.integer(0) == static_cast<int>(DocumentKey::Kind::PlainFile)
                ? DocumentKey::plain_file(doc.text(3))
                : DocumentKey::in_volume(static_cast<std::uint16_t>(doc.integer(1)),
                                         static_cast<std::uint32_t>(doc.integer(2)));
    h.title = doc.text(4);
    h.user_copy = doc.integer(5) != 0;
    h.title_hit = r.title_words != 0;
    h.title_words = r.title_words;
    h.score = r.score;
    results.hits.push_back(std::move(h));
    doc.reset();
  }
  // Replaces the stored titles with the source's present ones where a document can be read, and
  // adds the lines; the order and the scores stay.
  read_hit_lines(results.hits, source, query);
  return results;
}

std::vector<LibraryIndex::Row> LibraryIndex::scored_rows(
    const Query& query, const std::unordered_map<std::int64_t, std::uint32_t>& in_title) {
  const std::size_t phrases = query.phrases().size();
  std::vector<Row> rows;
  std::vector<std::uint32_t> frequencies;  // `phrases` a row
  // The order by rowid is needed below, where the rows are merged with the table of lengths in a
  // single pass.
  auto match = db_.prepare(std::string("SELECT rowid, ") + kFrequencies +
                           "(words) FROM words WHERE words MATCH ?1 ORDER BY rowid");
  match.bind(1, query.fts5_expression());
  while (match.step()) {
    const auto counts = match.blob(1);
    // Checked before the copy, which writes exactly `phrases` numbers into the space just added.
    if (counts.size() != phrases * sizeof(std::uint32_t)) throw IndexError("index: bad phrase counts");
    const std::size_t at = frequencies.size();
    // The counts of all rows lie in one flat vector: with 3 phrases, row 4 has the places 12 to
    // 14.
    frequencies.resize(at + phrases);
    std::memcpy(frequencies.data() + at, counts.data(), counts.size());
    const std::int64_t id = match.integer(0);
    const auto t = in_title.find(id);
    // Raised to at least 1 so that zero keeps the one meaning that the title does not match.
    rows.push_back({id, 0, t == in_title.end() ? 0 : std::max<std::uint32_t>(t->second, 1)});
  }
  if (rows.empty()) return rows;

  // The rows' lengths: looked up one by one for a few rows, read in one
  // pass beside the rows (both in id order) for many, or when the index
  // does not say how many words it holds (the pass counts them).
  std::vector<std::uint32_t> lengths(rows.size());
  std::uint64_t words = words_.value_or(0);
  const auto length_of = [](std::span<const std::uint8_t> sizes) {
    const auto n = document_length(sizes);
    if (!n) throw IndexError("index: a damaged document length");
    return static_cast<std::uint32_t>(*n);
  };
  if (!words_ || rows.size() * kLookupsPerPass > documents_) {
    auto sizes = db_.prepare("SELECT id, sz FROM words_docsize ORDER BY id");
    std::uint64_t counted = 0;
    std::size_t r = 0, found = 0;
    // Runs to the end of the table even when every row has its length, since the count of words
    // must take in all documents and not just the matching ones.
    while (sizes.step()) {
      const std::int64_t id = sizes.integer(0);
      const std::uint32_t n = length_of(sizes.blob(1));
      counted += n;
      while (r < rows.size() && rows[r].id < id) ++r;
      // Both sides ascend by id, so r never has to go back. For rows 3 and 7 against lengths of 1,
      // 3, 5 and 7, r moves on at 3 and again at 7.
      if (r < rows.size() && rows[r].id == id) {
        lengths[r++] = n;
        ++found;
      }
    }
    // A row whose id the table lacks is passed over in the merge and leaves `found` short, instead
    // of being scored with length 0.
    if (found != rows.size()) throw IndexError("index: a document without its length");
    if (!words_) words = counted;
  } else {
    auto size = db_.prepare("SELECT sz FROM words_docsize WHERE id = ?1");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      size.bind(1, rows[r].id);
      if (!size.step()) throw IndexError("index: a document without its length");
      lengths[r] = length_of(size.blob(0));
      size.reset();
    }
  }

  // The documents of each phrase: those of the match when it is the only one.
  std::vector<std::uint64_t> with_phrase(phrases, rows.size());
  // A match of several phrases says nothing about how many documents hold just one of them, so
  // each is counted by a search of its own.
  if (phrases > 1) {
    auto count = db_.prepare("SELECT count(*) FROM words WHERE words MATCH ?1");
    for (std::size_t p = 0; p < phrases; ++p) {
      count.bind(1, query.fts5_phrase(p));
      with_phrase[p] = count.step() ? static_cast<std::uint64_t>(count.integer(0)) : 0;
      count.reset();
    }
  }
  // Needs the totals of the whole library, not of the match, and so can be built only after the
  // pass that may have counted the words.
  const Ranking ranking(documents_, words, with_phrase);
  for (std::size_t r = 0; r < rows.size(); ++r)
    rows[r].score = ranking.score(std::span(frequencies).subspan(r * phrases, phrases), lengths[r]);
  return rows;
}

std::filesystem::path index_path_for(const std::filesystem::path& config) {
  // Works on a copy: "library.cfg" gives "library.fts" in the same directory, and a name without
  // an extension has ".fts" added.
  std::filesystem::path p = config;
  return p.replace_extension(".fts");
}

}  // namespace fulltext
