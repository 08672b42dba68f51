// The library search on a small library whose ranking is known: scanned,
// and answered from the index that hdxbuild index writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "fulltext/index/index_writer.h"
#include "fulltext/index/library_index.h"
#include "fulltext/index/library_search.h"
#include "fulltext/index/sqlite_handle.h"
#include "fulltext/library_scan.h"
#include "fulltext/stored_library.h"
#include "index/library_folder.h"
#include "tests/fulltext/search_fixture.h"

namespace {

using fulltext::DocumentKey;
using fulltext::Query;
using fulltext_test::describe;
using fulltext_test::small_library;
using fulltext_test::titles;

// GoogleTest makes a new fixture object for each test, so each one gets its own folder and may
// cut, touch or overwrite the files without disturbing the others.
class SmallLibrary : public ::testing::Test {
 protected:
  // The same library is made twice: written to disk for the searches, and built in memory so that
  // built_ can tell where each document lies. Both must place documents alike, or the keys
  // expected by the tests would not match.
  SmallLibrary() : config_(fulltext_test::write(small_library(), dir_)), built_(hdx::build_library(small_library())) {}

  // The folder is opened anew on each call, so a scan sees the files as the test has left them by
  // then.
  fulltext::SearchResults scan(const std::string& typed) {
    const hdx::LibraryFolder files(config_);
    const fulltext::StoredLibrary folder(files);
    return fulltext::scan_library(folder, Query::parse(typed));
  }
  // Gives the key a hit should carry, from the document's place in the built library. Offsets are
  // looked up rather than written out, so a change to the fixture's texts does not break the
  // tests.
  DocumentKey key(const std::string& name) const {
    const auto& p = built_.place(name);
    return DocumentKey::in_volume(p.volume, p.offset);
  }

  // Must stay declared before config_: members are initialized in this order, and the write that
  // yields config_ needs the folder. It is also destroyed last.
  probe::TempDir dir_{"fulltext"};
  std::filesystem::path config_;
  hdx::BuiltLibrary built_;
};

TEST_F(SmallLibrary, TitleHitsFirstShorterTitlesFirstThenByScore) {
  const auto r = scan("printing");
  EXPECT_EQ(titles(r), "Printing Printing tips Manual Other") << describe(r);
  ASSERT_EQ(r.hits.size(), 4u);
  EXPECT_TRUE(r.hits[0].title_hit);
  EXPECT_TRUE(r.hits[1].title_hit);
  // Printing tips has the word four times in its text, so it scores higher than Printing. Sorting
  // title hits by score alone would swap the two.
  EXPECT_LT(r.hits[0].score, r.hits[1].score);  // the title that is nothing but the words comes first
  EXPECT_FALSE(r.hits[2].title_hit);
  // Manual is three words, all of them the one sought, while Other has it once among many, so the
  // scores of text hits decide here.
  EXPECT_GT(r.hits[2].score, r.hits[3].score);
  EXPECT_EQ(r.hits[0].key, key("Printing"));
  EXPECT_EQ(r.hits[3].line, 2u);
  EXPECT_EQ(r.hits[3].line_text, "This page mentions printing once, among many other words");
}

TEST_F(SmallLibrary, EveryWordMustOccurAPhraseAsItStands) {
  // Split, the shortest, before Files, which holds "open" three times in twice the words.
  EXPECT_EQ(titles(scan("open file")), "Split Files Reverse");
  // Reverse has both words, but as "file you open", so it answers the two separate words above and
  // drops out of the phrase.
  const auto phrase = scan("\"open file\"");
  EXPECT_EQ(titles(phrase), "Split Files");
  ASSERT_EQ(phrase.hits.size(), 2u);
  EXPECT_EQ(phrase.hits[0].line, 0u);  // a phrase over a line break: the line where it begins
  EXPECT_EQ(phrase.hits[0].line_text, "please open");
  EXPECT_EQ(phrase.hits[1].line, 1u);  // "open" alone on line 0 is no hit of the phrase
  EXPECT_EQ(phrase.hits[1].line_text, "The open file stays open.");
}

TEST_F(SmallLibrary, TheUsersCopyIsSearchedInPlaceOfItsDocument) {
  const auto r = scan("zebra");
  ASSERT_EQ(r.hits.size(), 1u) << describe(r);
  EXPECT_EQ(r.hits[0].title, "Notes");
  EXPECT_TRUE(r.hits[0].user_copy);
  EXPECT_EQ(r.hits[0].key, key("Notes"));  // opened as the library's document, which shows the copy
  // The library's own Notes reads "nothing to see". No match here proves that its text is replaced
  // by the users' copy, not searched beside it.
  EXPECT_EQ(scan("nothing").matched, 0u);
  // A document of the users' own, with no library document of its name.
  const auto own = scan("kumquat");
  ASSERT_EQ(own.hits.size(), 1u);
  // With no library document to stand for it, the hit is keyed under volume 0.
  EXPECT_EQ(own.hits[0].key.volume, 0);
  EXPECT_EQ(own.hits[0].title, "Diary");
}

TEST_F(SmallLibrary, PlainFilesOfContentsListsAreSearched) {
  const auto r = scan("quokka");
  ASSERT_EQ(r.hits.size(), 1u) << describe(r);
  // A plain file lies in no volume, so its key is the file name instead of a volume and an offset.
  EXPECT_EQ(r.hits[0].key, DocumentKey::plain_file("ch1.txt"));
  EXPECT_EQ(r.hits[0].line, 1u);
  EXPECT_EQ(r.hits[0].line_text, "A quokka lives here.");
  // The contents list shows its entries' texts, not the file names after the bar.
  EXPECT_EQ(titles(scan("chapter")), "Plain files");
  // The word is in the title ch1.txt and in the target of the contents list's entry. If targets
  // were matched, Plain files would be listed here too.
  EXPECT_EQ(titles(scan("ch1")), "ch1.txt");
}

TEST_F(SmallLibrary, MarkupAndHiddenLinkDataAreNeverMatched) {
  // An index line's target: the document offset and volume in digits after 0x1F.
  const std::string target = std::to_string(built_.place("Manual").offset);
  EXPECT_EQ(scan(target).matched, 0u) << describe(scan(target));
  // The visible label of that same line must still be found, so the line cannot simply be skipped.
  EXPECT_EQ(titles(scan("apples")), "Topics");
  EXPECT_EQ(scan("k9").matched, 0u);  // a link mark
  EXPECT_EQ(titles(scan("kiwi")), "Hint");
  EXPECT_EQ(scan("secret").matched, 0u);  // a format line
  EXPECT_EQ(scan("tail").matched, 0u);    // after the end line
  EXPECT_EQ(titles(scan("visible")), "Hidden");
}

TEST_F(SmallLibrary, AeAndCapitalAeAreLettersOfTheirOwn) {
  // The bytes 0x91 and 0x92 are the small and capital letter in code page 437. The query's SOP is
  // folded to lower case, and the line text of the hit keeps its bytes as stored.
  EXPECT_EQ(titles(scan("\x91SOP")), "Fables");
  EXPECT_EQ(scan("\x91sop").hits.at(0).line_text, "\x91sop and \x92SOP");
  EXPECT_EQ(scan("\x92sop").matched, 1u);
  EXPECT_EQ(scan("aesop").matched, 0u);
}

TEST_F(SmallLibrary, TheIndexGivesTheScansResults) {
  const hdx::LibraryFolder files(config_);
  const fulltext::StoredLibrary folder(files);
  const auto path = fulltext::index_path_for(config_);
  const auto summary = fulltext::write_index(folder, files.stamps(folder.plain_file_names()), path);
  EXPECT_EQ(summary.documents, scan("printing").documents);
  auto index = fulltext::LibraryIndex::open(path);
  for (const char* typed : {"printing", "open file", "\"open file\"", "zebra", "kumquat", "quokka", "chapter",
                            "ch1", "the", "print document", "nowhere", "apples", "\x91sop", "\x92sop"}) {
    const Query q = Query::parse(typed);
    // describe prints each score with 17 significant digits, so the index must reach the very same
    // doubles as the scan, not just the same order.
    EXPECT_EQ(describe(index.search(q, folder)), describe(fulltext::scan_library(folder, q))) << typed;
  }
}

TEST_F(SmallLibrary, AChangedFileMakesTheIndexOutOfDate) {
  const hdx::LibraryFolder files(config_);
  const fulltext::StoredLibrary folder(files);
  const auto path = fulltext::index_path_for(config_);
  fulltext::write_index(folder, files.stamps(folder.plain_file_names()), path);
  const auto index = fulltext::LibraryIndex::open(path);
  // Stamps are taken at the time of the call, so each change made below is seen although files was
  // opened before it.
  const auto now = [&](const std::string& name) { return files.stamp_now(name); };
  EXPECT_TRUE(index.changed_files(now).empty());

  const auto more = dir_.path() / "more.ddb";
  const auto time = std::filesystem::last_write_time(more);
  std::filesystem::last_write_time(more, time + std::chrono::seconds(1));
  EXPECT_EQ(index.changed_files(now), std::vector<std::string>{"more.ddb"});
  // Putting the old time back makes the index current again: what counts is whether the stamps are
  // equal, not whether the file was touched.
  std::filesystem::last_write_time(more, time);
  EXPECT_TRUE(index.changed_files(now).empty());

  std::ofstream(dir_.path() / "norvale.usr", std::ios::app) << "x";  // same time, another size
  EXPECT_EQ(index.changed_files(now), std::vector<std::string>{"norvale.usr"});

  // This file did not exist when the index was written, so the index must also ask about names
  // that were absent then. The result is searched for the name because norvale.usr is still listed
  // as changed.
  std::filesystem::copy_file(more, dir_.path() / "help.usr");  // a user twin appears
  const auto changed = index.changed_files(now);
  EXPECT_NE(std::find(changed.begin(), changed.end(), "help.usr"), changed.end());
}

TEST_F(SmallLibrary, StampsHoldTheTimesTheSystemGives) {
  // The reader stamps files through its platform (stat); the index's stamps must compare equal.
  const auto file = dir_.path() / "more.ddb";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const auto stamp = fulltext::stamp_file(file, "more.ddb");
  EXPECT_TRUE(stamp.present);
  EXPECT_EQ(stamp.size, static_cast<std::uint64_t>(st.st_size));
  // Seconds are widened to 64 bits before they are multiplied: 2 s and 5 ns give 2000000005.
  EXPECT_EQ(stamp.mtime_ns, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec);
  EXPECT_FALSE(fulltext::stamp_file(dir_.path() / "absent.ddb", "absent.ddb").present);
}

TEST_F(SmallLibrary, TheSearchUsesTheIndexOnlyWhileItMatchesTheLibrary) {
  const hdx::LibraryFolder files(config_);
  const fulltext::StoredLibrary folder(files);
  const auto path = fulltext::index_path_for(config_);
  const auto now = [&](const std::string& name) { return files.stamp_now(name); };
  const Query q = Query::parse("printing");
  const std::string scanned = describe(fulltext::scan_library(folder, q));
  // Runs the same query after each change to the index or the library. The reported IndexUse
  // differs from step to step, but the results must always equal the scan made at the start.
  const auto search = [&] { return fulltext::search_library(folder, q, path, now); };

  auto r = search();
  EXPECT_EQ(r.index, fulltext::IndexUse::None);
  EXPECT_EQ(describe(r.results), scanned);

  fulltext::write_index(folder, files.stamps(folder.plain_file_names()), path);
  r = search();
  EXPECT_EQ(r.index, fulltext::IndexUse::Used);
  EXPECT_EQ(describe(r.results), scanned);

  const auto help = dir_.path() / "help.ddb_packed";
  // The time moves backwards, so a test for files newer than the index would miss it. Any
  // difference has to count.
  std::filesystem::last_write_time(help, std::filesystem::last_write_time(help) - std::chrono::hours(1));
  r = search();
  EXPECT_EQ(r.index, fulltext::IndexUse::OutOfDate);
  EXPECT_EQ(describe(r.results), scanned);

  std::ofstream(path, std::ios::trunc) << "garbage";
  r = search();
  EXPECT_EQ(r.index, fulltext::IndexUse::Unreadable);
  EXPECT_EQ(describe(r.results), scanned);

  // Each damage in a fresh index: a count of words that is no number, lengths
  // cut inside a number or running past what a length can hold, none at all.
  for (const char* damage : {"UPDATE meta SET value = '12x' WHERE key = 'words'",
                             "UPDATE meta SET value = '' WHERE key = 'words'",
                             "UPDATE words_docsize SET sz = x'81'",
                             "UPDATE words_docsize SET sz = x'8f8f8f8f8f8f8f8f8f'",
                             "UPDATE words_docsize SET sz = x'8fffffff7f8fffffff7f'",
                             "DELETE FROM words_docsize"}) {
    // Each round starts from a new index, so one damage cannot hide behind the one before it.
    std::filesystem::remove(path);
    // With the stamps of the older files object the index would be reported as OutOfDate, and the
    // damage would never be reached.
    const hdx::LibraryFolder now_files(config_);  // stamped as the files are since the change above
    fulltext::write_index(folder, now_files.stamps(folder.plain_file_names()), path);
    // The stamps in the index stay right, so it passes for current and the fault shows only when
    // its numbers are read. The temporary Database ends with this statement, before the search
    // opens the file.
    fulltext::Database(path, fulltext::Database::Mode::Create).exec(damage);
    r = search();
    EXPECT_EQ(r.index, fulltext::IndexUse::Unreadable) << damage;
    EXPECT_EQ(describe(r.results), scanned) << damage;
  }
}

TEST_F(SmallLibrary, AnIndexIsWrittenWholeOrNotAtAll) {
  struct Failing : fulltext::DocumentSource {
    std::size_t part_count() const override { return 1; }
    // Throws as soon as its only part is read, so write_index fails before it has a single
    // document.
    void read_part(std::size_t, fulltext::DocumentSink&) const override { throw std::runtime_error("disk error"); }
    bool read_document(const DocumentKey&, fulltext::DocumentSink&) const override { return false; }
  } failing;
  const auto path = dir_.path() / "lumo.fts";
  EXPECT_THROW(fulltext::write_index(failing, {}, path), std::runtime_error);
  // Any name that contains lumo.fts counts as a leftover, which includes side files with something
  // added before or after it.
  for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(e.path().filename().string().find("lumo.fts"), std::string::npos) << e.path();
  // Opening an index that is absent must throw, not create an empty one. A file that is no
  // database gives the same IndexError.
  EXPECT_THROW(fulltext::LibraryIndex::open(path), fulltext::IndexError);
  std::ofstream(path) << "not a database at all, just some text";
  EXPECT_THROW(fulltext::LibraryIndex::open(path), fulltext::IndexError);
}

TEST_F(SmallLibrary, ADamagedVolumeLeavesTheOthersSearched) {
  const auto packed = dir_.path() / "help.ddb_packed";
  std::filesystem::resize_file(packed, std::filesystem::file_size(packed) / 2);
  const auto r = scan("open");
  // At least one, because how many parts a volume is read in is not this test's concern.
  EXPECT_GE(r.failed_parts, 1u);
  // All three documents are in more.ddb, which is whole, so the cut in the other volume costs no
  // hit. Files leads here because it has "open" three times.
  EXPECT_EQ(titles(r), "Files Split Reverse");
}

}  // namespace
