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

#include "hdx/library.h"

namespace hdx {

inline constexpr const char* kManifestName = "library.toml";

struct Sources {
  Library library;
  std::string base_name = "lumo";  // the manifest's base_name, if given
};

// Reads a source folder; throws BuildError with file and line.
Sources read_sources(const std::filesystem::path& folder);

// One document file (`file` names it in messages). Throws BuildError.
Document parse_document_file(std::string_view text, const std::string& file);
// One plain-file source (a header with "file:"). Throws BuildError.
PlainFile parse_plain_file(std::string_view text, const std::string& file);

}  // namespace hdx
