/*
 * Asks for words on the message line, runs them through the full-text search and turns the hits
 * into a generated list document. A hit's place in that list is its index in results_, counted
 * again from the selected line when one is opened, so the document and results_ have to be
 * replaced together. The parsed query outlives the search because the words are marked later, on
 * the screen, once a hit's document is open.
 */
#include "reader/commands/library_search_command.h"

#include <algorithm>

#include "fulltext/index/library_index.h"
#include "fulltext/index/library_search.h"
#include "fulltext/stored_library.h"
#include "platform/key_codes.h"
#include "reader/commands/viewer.h"
#include "reader/library/generated_document.h"
#include "reader/library/search_storage.h"

namespace lumo {

namespace {

constexpr std::string_view kPrompt = "Search the library for: ";
constexpr std::size_t kTitleWidth = 28;
// Has to equal the number of lines make_results_document adds before its loop, or Enter opens the
// wrong hit.
constexpr std::size_t kFirstHitLine = 2;  // the results' lines after the title and a blank

// Text shown as it stands in a document line: brackets and backslashes
// escaped (they would be highlight marks), control characters as blanks.
std::string shown_as_is(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Unsigned, because with a signed char the bytes from 0x80 up would compare below 0x20 and
    // turn into blanks.
    const auto b = static_cast<unsigned char>(c);
    // "a[1]" becomes "a\[1\]".
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    // This takes in line feeds too: one inside a title would split its line in two and shift the
    // count of every hit after it.
    out += b < 0x20 ? ' ' : c;
  }
  return out;
}

DocId document_of(const fulltext::DocumentKey& key) {
  if (key.kind == fulltext::DocumentKey::Kind::Volume) return docid_for(key.volume, key.offset);
  DocId id;
  if (!docid_make_file(id, key.file)) docid_clear(id);
  return id;
}

}  // namespace

bool LibrarySearchCommand::showing() const {
  return document_.ref() == GeneratedDocument::id(kLibrarySearchDocument);
}

// Enter accepts an empty line as well, and the caller decides what that means. After Esc the words
// typed so far stay in the string, so only the return value tells.
bool LibrarySearchCommand::read_words(std::string& words) {
  screen_.show_message(kPrompt);
  for (;;) {
    const KeyCode key = keyboard_.get_key();
    if (key == key::Enter) return true;
    if (key == key::Esc) {
      screen_.show_message("Search cancelled.");
      return false;
    }
    if (key == key::Backspace) {
      if (words.empty()) continue;
      words.pop_back();
    } else if (key >= 0x20 && key < key::FirstExtended && words.size() < kWordsMax) {
      words += static_cast<char>(key);
    } else {
      continue;
    }
    // Written cell by cell: a typed "[" is no highlight mark.
    screen_.show_message(kPrompt);
    // The prompt has 24 characters and starts in column 1, so the words start in column 25; after
    // three of them the cursor stands in column 28.
    video_.write_text(kMessageRow, 1 + static_cast<int>(kPrompt.size()), text_bytes(words), ATTR_NORMAL);
    video_.set_cursor(kMessageRow, 1 + static_cast<int>(kPrompt.size() + words.size()));
  }
}

void LibrarySearchCommand::search_library() {
  std::string words;
  if (!read_words(words)) return;
  const auto id = GeneratedDocument::id(kLibrarySearchDocument);
  // Blanks alone count as no words. Testing searched_ first means the list is not asked for before
  // a search has made one.
  if (words.find_first_not_of(' ') == std::string::npos) {
    if (!searched_ || !navigator_.open_document(id, false))
      screen_.show_message("No library search has been done.");
    return;
  }
  fulltext::Query query = fulltext::Query::parse(words);
  // Parsing can leave nothing even of words that are not blank; the last results are still
  // untouched here.
  if (query.empty()) {
    screen_.show_message("No words to search for.");
    return;
  }

  const SearchStorage storage(library_.config(), pc_.files());
  fulltext::LibrarySearchResult found;
  try {
    const fulltext::StoredLibrary source(storage);
    found = fulltext::search_library(source, query, fulltext::index_path_for(library_.config_path()),
                                     [&](const std::string& name) { return storage.stamp_now(name); });
  } catch (const std::exception&) {
    // The library's list of plain files could not be read: nothing was searched.
    screen_.show_message("The library cannot be searched.");
    return;
  }
  // Set before the test for no matches, so it describes this search even when results_ still holds
  // an earlier one.
  index_use_ = found.index;
  std::string stale = found.index == fulltext::IndexUse::OutOfDate ? " Library index out of date." : "";
  // A damaged volume is passed over, never the end of the reader.
  if (found.results.failed_parts > 0) stale += " Some volumes could not be read.";
  // Leaving here keeps the earlier words, query, hits and list, which Enter alone can still show.
  if (found.results.matched == 0) {
    screen_.show_message("Not found." + stale);
    return;
  }
  words_ = words;
  query_ = std::move(query);
  results_ = std::move(found.results);
  searched_ = true;
  // The list must be in the library before it is opened by its id.
  make_results_document();
  navigator_.open_document(id, false);
  // The count is shown after the opening, since open_document may put "PgDn for more..." on the
  // same message line.
  const std::size_t n = results_.matched;
  screen_.show_message(std::to_string(n) + (n == 1 ? " document matched." : " documents matched.") + stale);
}

void LibrarySearchCommand::make_results_document() {
  GeneratedDocument doc('L', "Library search: " + words_);
  doc.add_line("[Library search: " + shown_as_is(words_) + "]");
  doc.add_line("");
  for (const fulltext::Hit& h : results_.hits) {
    // Cut and padded before escaping, so backslashes do not use up the width: "Apples" gets 24
    // blanks and fills 30 characters. The padding also makes title[0] valid for an empty title.
    std::string title = h.title.substr(0, kTitleWidth);
    title.resize(kTitleWidth + 2, ' ');
    // A line that begins with a blank or "[" could not be selected.
    if (title[0] == ' ') title[0] = '-';
    doc.add_line(shown_as_is(title) + shown_as_is(h.line_text));
  }
  library_.set_generated(kLibrarySearchDocument, doc.bytes());
}

TextPos LibrarySearchCommand::line_numbered(std::uint32_t number) {
  // Starts at the first line after the header, which is number 0. The loop stops early when
  // raw_next_line returns 0 at the end of the text.
  TextPos p = POS_BIAS + document_.header_length();
  for (std::uint32_t i = 0; i < number && p != 0; ++i) p = document_.raw_next_line(p);
  return p;
}

void LibrarySearchCommand::open_selected() {
  // The selected line's place among the results.
  const TextPos selected = viewer_.select_pos();
  if (selected == 0) return;
  std::size_t number = 0;
  for (TextPos p = line_numbered(0); p != 0 && p != selected; p = document_.raw_next_line(p)) ++number;
  // The first test must stay first: the subtraction is unsigned and would wrap for the title and
  // the blank line.
  if (number < kFirstHitLine || number - kFirstHitLine >= results_.hits.size()) return;
  const fulltext::Hit hit = results_.hits[number - kFirstHitLine];

  if (!navigator_.open_document(document_of(hit.key), true)) {
    screen_.show_message("Document not found.");
    return;
  }
  if (hit.line) {
    // A line number past the end of the text leaves the document at the view it opened with.
    if (const TextPos line = line_numbered(*hit.line); line != 0) {
      for (TextPos t = viewer_.centre_top(line); t != 0 && screen_.win_rows_left() != 0; t = document_.next_line(t))
        screen_.show_line(t);
      viewer_.set_select_pos(0);
      // The search for a selectable line starts after the position given, so the line before is
      // passed to make the hit's own line the first candidate.
      viewer_.select_first(document_.is_index_or_list() ? document_.prev_line(line) : 0);
    }
  }
  // The contents-list test asks about the current document, so it belongs after the opening.
  const auto kind = hit.key.kind == fulltext::DocumentKey::Kind::PlainFile
                        ? (document_.is_contents_list() ? fulltext::TextKind::Contents : fulltext::TextKind::Plain)
                        : fulltext::TextKind::Document;
  mark_words(kind);
  document_.pos_ptr(viewer_.select_pos());
}

void LibrarySearchCommand::mark_words(fulltext::TextKind kind) {
  // The words are marked where the window shows them, on the screen's own cells.
  const VideoMemory& video = pc_.video();
  // Highlight rows count from the window's top: with top 2, screen row 5 is window row 3.
  const int top = screen_.window().top;
  for (int row = 0; row < kMessageRow; ++row) {
    std::string cells(kScreenCols, ' ');
    // Each cell takes two bytes, the character first.
    for (int col = 0; col < kScreenCols; ++col) cells[col] = static_cast<char>(video[row * kRowBytes + col * 2]);
    // The end is one past the word while highlight_cells takes the last column itself: 10 to 14
    // marks columns 10 to 13.
    for (const auto& [first, end] : query_.word_cells(cells, kind))
      if (end > first) screen_.highlight_cells(row - top, static_cast<int>(first), row - top, static_cast<int>(end) - 1);
  }
}

}  // namespace lumo
