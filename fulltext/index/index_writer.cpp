/*
 * Builds the index in one pass over the source. WordCollector receives the documents, gathers each
 * one's folded title and body words, and hands the finished document to a callback in write_all(),
 * which inserts volume documents at once and keeps plain files until their order is known.
 * write_index() wraps this: it fills a temporary database, ends its use and renames it to the
 * target, or removes it and passes the exception on.
 */
#include "fulltext/index/index_writer.h"

#include <algorithm>
#include <random>

#include "fulltext/index/sqlite_handle.h"
#include "fulltext/query.h"
#include "fulltext/text_walker.h"

namespace fulltext {

namespace {

// Above every volume id: volume 65535 with offset 0xFFFFFFFF gives 2^48 - 1.
constexpr std::int64_t kPlainFileIds = std::int64_t{1} << 48;

// A document as the index stores it: its words, folded, one blank apart.
struct IndexedDocument {
  DocumentInfo info;
  std::string title_words;
  std::string body_words;
  std::size_t words = 0;
  std::int64_t title_words_count = 0;
};

class WordCollector : public DocumentSink, private LineSink {
 public:
  template <class F>
  explicit WordCollector(F&& done) : done_(std::forward<F>(done)) {}

  void begin(const DocumentInfo& info) override {
    doc_ = {info, {}, {}, 0};
    walker_ = TextWalker(info.kind);
    for_each_word(info.title, TextKind::Plain, [this](std::string_view w) { add(doc_.title_words, w); });
    // Taken before any body line adds to words, which counts both columns.
    doc_.title_words_count = static_cast<std::int64_t>(doc_.words);
  }
  bool text(std::span<const std::uint8_t> piece) override { return walker_.feed(piece, *this); }
  void end() override {
    walker_.finish(*this);
    done_(std::move(doc_));
  }

 private:
  void line(std::uint32_t, std::string_view shown) override {
    for_each_word(shown, doc_.info.kind, [this](std::string_view w) { add(doc_.body_words, w); });
  }
  void add(std::string& to, std::string_view w) {
    if (!to.empty()) to += ' ';
    to += index_word(w);
    ++doc_.words;
  }

  std::function<void(IndexedDocument&&)> done_;
  IndexedDocument doc_;
  TextWalker walker_{TextKind::Document};
};

std::filesystem::path temporary_beside(const std::filesystem::path& out) {
  std::random_device rd;
  // In the same directory as the target, so that the rename stays within one file system.
  return out.string() + ".tmp-" + std::to_string(rd() % 1000000);
}

void write_all(Database& db, const DocumentSource& source, const std::vector<FileStamp>& files, IndexSummary& summary) {
  // No journal and no syncing: write_index() deletes a half-written file, so nothing needs rolling
  // back. The negative cache size is in KiB, here 64 MiB.
  db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
  db.exec(
      "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);"
      "CREATE TABLE files(name TEXT, present INTEGER, size INTEGER, mtime_ns INTEGER);"
      "CREATE TABLE docs(id INTEGER PRIMARY KEY, kind INTEGER, volume INTEGER, offset INTEGER, file BLOB,"
      " title BLOB, user_copy INTEGER, title_words INTEGER);"
      "CREATE VIRTUAL TABLE words USING fts5(title, body, content='', tokenize='ascii');"
      "BEGIN;");
  db.prepare("INSERT INTO meta VALUES('format', ?1)").bind(1, std::string_view(kIndexFormat)).run();
  auto file = db.prepare("INSERT INTO files VALUES(?1, ?2, ?3, ?4)");
  for (const FileStamp& f : files) {
    file.bind_blob(1, f.name).bind(2, f.present).bind(3, static_cast<std::int64_t>(f.size)).bind(4, f.mtime_ns).run();
    file.reset();
  }
  auto doc = db.prepare("INSERT INTO docs VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  auto words = db.prepare("INSERT INTO words(rowid, title, body) VALUES(?1, ?2, ?3)");
  // The docs row and the words row share one id, which is how a match finds its document. Both
  // statements are reset so that they can run again for the next document.
  const auto insert = [&](std::int64_t id, const IndexedDocument& d) {
    const DocumentKey& k = d.info.key;
    doc.bind(1, id).bind(2, static_cast<std::int64_t>(k.kind)).bind(3, k.volume).bind(4, k.offset);
    doc.bind_blob(5, k.file).bind_blob(6, d.info.title).bind(7, d.info.user_copy).bind(8, d.title_words_count).run();
    doc.reset();
    words.bind(1, id).bind(2, d.title_words).bind(3, d.body_words).run();
    words.reset();
    ++summary.documents;
    summary.words += d.words;
  };
  std::vector<IndexedDocument> plain_files;  // given their ids once all their names are known
  WordCollector collector([&](IndexedDocument&& d) {
    if (d.info.key.kind == DocumentKey::Kind::PlainFile)
      plain_files.push_back(std::move(d));
    else
      insert(std::int64_t{d.info.key.volume} << 32 | d.info.key.offset, d);
  });
  // The parts are read one after another, since the one collector holds a single document at a
  // time.
  for (std::size_t part = 0; part < source.part_count(); ++part) source.read_part(part, collector);
  // Ranking the sorted keys makes the ids independent of the order in which the source gives the
  // files.
  std::sort(plain_files.begin(), plain_files.end(),
            [](const IndexedDocument& a, const IndexedDocument& b) { return a.info.key < b.info.key; });
  for (std::size_t i = 0; i < plain_files.size(); ++i) insert(kPlainFileIds + static_cast<std::int64_t>(i), plain_files[i]);
  // The words of all documents, for BM25's average length.
  db.prepare("INSERT INTO meta VALUES('words', ?1)").bind(1, std::to_string(summary.words)).run();
  // Merges the segments of the FTS5 index into one, so that a search has fewer to read.
  db.exec("COMMIT; INSERT INTO words(words) VALUES('optimize');");
}

}  // namespace

IndexSummary write_index(const DocumentSource& source, const std::vector<FileStamp>& files,
                         const std::filesystem::path& out) {
  const auto temp = temporary_beside(out);
  IndexSummary summary;
  try {
    {
      Database db(temp, Database::Mode::Create);
      write_all(db, source, files, summary);
    }
    std::filesystem::rename(temp, out);
  } catch (...) {
    // The overload with an error code keeps a failed removal from replacing the exception being
    // rethrown.
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
  return summary;
}

}  // namespace fulltext
