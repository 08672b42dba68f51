#include "fulltext/index/library_index.h"

#include <algorithm>
#include <unordered_map>

#include "fulltext/hit_lines.h"
#include "fulltext/index/index_writer.h"
#include "fulltext/ranking.h"

namespace fulltext {

LibraryIndex::LibraryIndex(const std::filesystem::path& file) : db_(file, Database::Mode::ReadOnly) {}

LibraryIndex LibraryIndex::open(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) throw IndexError("no index " + file.string());
  LibraryIndex index(file);
  try {
    auto format = index.db_.prepare("SELECT value FROM meta WHERE key = 'format'");
    if (!format.step() || format.text(0) != kIndexFormat) throw IndexError(file.string() + ": an index of another format");
    auto files = index.db_.prepare("SELECT name, present, size, mtime_ns FROM files");
    while (files.step())
      index.files_.push_back({files.text(0), files.integer(1) != 0, static_cast<std::uint64_t>(files.integer(2)),
                              files.integer(3)});
    auto count = index.db_.prepare("SELECT count(*) FROM docs");
    if (count.step()) index.documents_ = static_cast<std::size_t>(count.integer(0));
  } catch (const IndexError& e) {
    throw IndexError(file.string() + ": not a library index (" + e.what() + ")");
  }
  return index;
}

std::vector<std::string> LibraryIndex::changed_files(const StampFunction& stamp_now) const {
  std::vector<std::string> changed;
  for (const FileStamp& was : files_) {
    FileStamp now = stamp_now(was.name);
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
  titles.bind(1, "{title} : (" + expr + ")");
  auto title_words = db_.prepare("SELECT title_words FROM docs WHERE id = ?1");
  while (titles.step()) {
    title_words.bind(1, titles.integer(0));
    in_title[titles.integer(0)] = title_words.step() ? static_cast<std::uint32_t>(title_words.integer(0)) : 1;
    title_words.reset();
  }

  struct Row {
    std::int64_t id;
    double score;
    std::uint32_t title_words;  // 0 unless the title holds every phrase
  };
  std::vector<Row> rows;
  auto match = db_.prepare("SELECT rowid, bm25(words) FROM words WHERE words MATCH ?1");
  match.bind(1, expr);
  while (match.step()) {
    const std::int64_t id = match.integer(0);
    const auto t = in_title.find(id);
    rows.push_back({id, -match.real(1), t == in_title.end() ? 0 : std::max<std::uint32_t>(t->second, 1)});
  }
  results.matched = rows.size();
  const std::size_t keep = std::min(options.max_hits, rows.size());
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end(),
                    [](const Row& a, const Row& b) {
                      return ranks_before(a.title_words, a.score, a.id, b.title_words, b.score, b.id);
                    });
  rows.resize(keep);

  auto doc = db_.prepare("SELECT kind, volume, offset, file, title, user_copy FROM docs WHERE id = ?1");
  for (const Row& r : rows) {
    doc.bind(1, r.id);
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
  read_hit_lines(results.hits, source, query);
  return results;
}

std::filesystem::path index_path_for(const std::filesystem::path& config) {
  std::filesystem::path p = config;
  return p.replace_extension(".fts");
}

}  // namespace fulltext
