// What the library search reads: an abstract source of documents.
// StoredLibrary (stored_library.h) is the one for a library's files, over
// the small LibraryStorage interface that the reader implements over its
// file layer and hdxbuild over a folder; tests may give their own.
//
//   source.part_count()          parts that may be read at the same time
//   source.read_part(i, sink)    sink.begin(info), sink.text(piece)..., sink.end()
//                                for every document of part i, in order
//   source.read_document(key, sink)   one document again (the best hits' lines)
//
// A document's text is given in pieces (any sizes, in order) so that no
// document need be held whole; sink.text returns false when the sink needs
// no more of this document, and the source may then skip to end().
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fulltext {

// How the reader opens a document: a document of a volume (the library's
// document, also when the users' copy replaces its text), or a plain file.
struct DocumentKey {
  enum class Kind : std::uint8_t { Volume, PlainFile };
  Kind kind = Kind::Volume;
  std::uint16_t volume = 0;
  std::uint32_t offset = 0;  // in the volume's document area
  std::string file{};        // plain files: the name as the library gives it

  static DocumentKey in_volume(std::uint16_t volume, std::uint32_t offset) {
    return {Kind::Volume, volume, offset, {}};
  }
  static DocumentKey plain_file(std::string name) { return {Kind::PlainFile, 0, 0, std::move(name)}; }

  // Library order, which breaks ties of the ranking: volume documents by
  // volume number and offset, then plain files by name.
  friend auto operator<=>(const DocumentKey&, const DocumentKey&) = default;
};

// How a document's text is shown, which decides what of it is searched.
enum class TextKind : std::uint8_t {
  Document,  // a document of a volume: "<A>" link marks are not words
  Plain,     // a plain text file
  Contents,  // a contents list: its first line is its header, "|" ends each shown line
};

struct DocumentInfo {
  DocumentKey key{};
  std::string title{};  // code page 437: the document's name, a plain file's title
  TextKind kind = TextKind::Document;
  bool user_copy = false;  // the text is the users' copy in place of the library's document
};

class DocumentSink {
 public:
  virtual ~DocumentSink() = default;
  virtual void begin(const DocumentInfo& info) = 0;
  // The text from its first line (a volume document's text after its header,
  // a plain file from its first byte), code page 437 with the reader's markup.
  virtual bool text(std::span<const std::uint8_t> piece) = 0;
  virtual void end() = 0;
};

class DocumentSource {
 public:
  virtual ~DocumentSource() = default;
  virtual std::size_t part_count() const = 0;
  // Called from several threads at once, each with a part and a sink of its
  // own. Throws (any std::exception) when the part cannot be read; the
  // documents given before stay counted.
  virtual void read_part(std::size_t part, DocumentSink& sink) const = 0;
  // False when the document is no longer there.
  virtual bool read_document(const DocumentKey& key, DocumentSink& sink) const = 0;
};

}  // namespace fulltext
