// Turns one document of the model into the bytes of a stored document.
//
//   0   N      length of what follows (4, big-endian)
//   4   6      status bytes (byte 5: "d" for a deleted user copy)
//   10  document record  L 'D' display-letter next-in-chain(4) parent(6)
//                        24 zero bytes, name NUL          (L = 36 + name + 1)
//       link record      L 'L' count(2) count x [0 b0 b1 volume(2) offset(4)]
//       other records    L type bytes...
//       text record      L 'V' 0 width(2) 0 0 0 0, then the text lines
//
// The body's lines end in CR LF; entry lines get their hidden targets.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hdx/library.h"

namespace hdx {

inline constexpr std::size_t kDocRecordNameAt = 40;
inline constexpr std::size_t kChainFieldAt = 16;  // in the stored document
inline constexpr std::size_t kMaxLinkRecord = 512;
inline constexpr std::size_t kTextBufferSize = 4096;

// A link, parent or entry target once names are looked up: either fixed
// target bytes or a document whose place is known only after layout.
struct TargetRef {
  int doc = -1;  // index into the layout's documents, or -1 for fixed bytes
  uint16_t volume = 0;
  uint32_t offset = 0;
};

// Looks a target up; throws BuildError (with `where`) when it does not resolve.
using Resolver = std::function<TargetRef(const Target&, const std::string& where)>;
// The place of a document of the layout.
using Placer = std::function<Placement(int doc)>;

struct PreparedLine {
  std::string bytes;  // code page 437, without the line end
  int line = 0;       // source line
  int entry = -1;     // index into `entries`, for index and list entry lines
};

struct PreparedDocument {
  std::string where;  // "file" or "document 'Name'", for messages
  std::string name;   // code page 437
  Kind kind = Kind::Text;
  const Document* source = nullptr;
  std::vector<TargetRef> links;
  std::vector<TargetRef> entries;
  TargetRef parent;
  bool has_parent = false;
  std::vector<PreparedLine> lines;
  // The text of a document that is not an index or list, converted whole:
  // its lines are stored as they stand, so they are not split up front. An
  // ASCII text is its own conversion and is not copied.
  std::optional<std::string> whole_text;
  bool whole_text_is_source = false;
  bool raw = false;  // the source's raw text, stored as it stands


  bool has_whole_text() const { return whole_text_is_source || whole_text; }
  std::string_view whole() const { return whole_text_is_source ? std::string_view(source->text) : *whole_text; }
};

// An entry line "- text -> target" (target optional) after `indent` blanks.
struct EntrySyntax {
  std::size_t indent = 0;
  std::string_view text;
  std::optional<std::string_view> target;
};
std::optional<EntrySyntax> parse_entry(std::string_view line);

// Whether a stored text (lines ending in CR LF) has a line that the line
// cursor of an index or list can select but that holds no target.
bool has_unlinked_line(std::string_view text);

// "file:line: " for messages, or "document 'X': " when the place is unknown.
std::string place_of(const Origin& origin, int line, const std::string& fallback);

// Converts the text and checks everything that does not depend on layout.
// With `faults`, a faulty line of the text is noted there and the next one
// read, so that every faulty line is named; otherwise the first throws.
PreparedDocument prepare_document(const Document& doc, const Resolver& resolve,
                                  std::vector<std::string>* faults = nullptr);

// Encodes with the current places; `check` runs the limits that need the
// final bytes (chunks, header, Search Buffer, selectable lines).
std::vector<uint8_t> encode_document(const PreparedDocument& doc, const Placer& place, bool check);

// The size encode_document gives, without making a text that stands as
// it is.
std::size_t encoded_size(const PreparedDocument& doc, const Placer& place);

// Only the text (lines with CR LF and entry targets); `width` gets the
// longest shown line, `line_start` the offset of each line.
std::string encode_text(const PreparedDocument& doc, const Placer& place, uint16_t* width = nullptr,
                        std::vector<std::size_t>* line_start = nullptr);

// The text of a plain file or contents list, checked.
std::vector<uint8_t> encode_plain_file(const PlainFile& file);

// Code page 437 of a UTF-8 text, or BuildError at that place.
std::string to_cp437(std::string_view utf8, const std::string& where_prefix);

}  // namespace hdx
