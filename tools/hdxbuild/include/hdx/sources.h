// The source folder of a library, as an author writes it:
//
//   library.toml     the manifest: entry, key bindings, domains, volumes
//   man1/*.hdx       one file per document, a header and the text:
//
//       name: Main
//       kind: menu                (text, menu, index, list)
//       parent: Contents
//       link A: Cats              (a label, then a document name,
//       link <Esc>: previous()     exit(), previous() or raw(volume,offset))
//       ---
//       [Main menu]
//         <A> Cats
//
// The format is described for authors in docs/hdxbuild-sources.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/library.h"

namespace hdx {

inline constexpr const char* kManifestName = "library.toml";

// What reading the sources changed or found doubtful, short of an error.
struct SourceNotes {
  std::size_t mapped = 0;             // typographic punctuation and spaces given their plain form
  std::size_t tabs = 0;               // tabs of document text expanded to 8-column stops
  std::vector<std::string> warnings;  // "file:line: ..."

  // The notes as lines for the user: the warnings, then the counts.
  std::vector<std::string> lines() const;
};

struct Sources {
  Library library;
  std::string base_name = "lumo";  // the manifest's base_name, if given
  SourceNotes notes{};
};

// Every error that reading and checking a source folder found (the first
// kMostErrors of them); what() holds them one a line.
class SourceErrors : public BuildError {
 public:
  static constexpr std::size_t kMostErrors = 50;
  SourceErrors(std::vector<std::string> messages, std::size_t total);
  const std::vector<std::string>& messages() const { return messages_; }
  std::size_t total() const { return total_; }

 private:
  std::vector<std::string> messages_;
  std::size_t total_;
};

// Reads a source folder and checks every document; throws SourceErrors
// naming each fault with its file and line (an error in the manifest itself
// is a BuildError alone, as nothing after it can be read).
Sources read_sources(const std::filesystem::path& folder);

// One document file (`file` names it in messages). Throws BuildError.
Document parse_document_file(std::string_view text, const std::string& file);
// One plain-file source (a header with "file:"). Throws BuildError.
PlainFile parse_plain_file(std::string_view text, const std::string& file);

}  // namespace hdx
