// The frame every importer fills: one domain of packed volumes numbered from
// 1000 (so that Esc climbs back through the menus passed), unique document
// names, the library's own help page on F1, warnings and the counts of
// characters folded into code page 437.
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/cp437_fold.h"
#include "hdx/library.h"
#include "import/document_names.h"
#include "import/import_output.h"

namespace hdx {

class ImportedLibrary {
 public:
  static constexpr uint16_t kFirstVolume = 1000;
  static constexpr std::size_t kMaxFileStem = 24;  // with ".ddb_packed" and its user twin within 39

  explicit ImportedLibrary(std::string domain);

  Library& library() { return lib_; }
  DocumentNames& names() { return names_; }
  FoldCounts& folds() { return folds_; }

  // A fresh packed volume whose file name begins with `stem` (cut, made
  // unique, letters, digits, "-" and "_" only).
  Volume& add_volume(std::string_view stem);

  // The key link Alt-U to the document above (a file's folder, a node's Up):
  // a key the reader leaves unbound, so no command of its own is taken away.
  static Link up_link(const std::string& target) {
    return Link{.label = Label::key(key_code("Alt-U")), .target = Target(target)};
  }

  void set_entry(const std::string& document) { lib_.entry = domain_->entry = document; }
  // The library's help page (UTF-8 lines), named `name` and bound to F1.
  void add_help(Volume& volume, const std::string& name, const std::vector<std::string>& lines);

  // Writes "hdxbuild: warning: ..." to standard error.
  void warn(const std::string& message);
  std::size_t warnings() const { return warnings_; }

  // Writes the library; returns the folder. A volume whose text does not
  // compress enough to be packed (text that is mostly noise) is written plain
  // instead, with a warning.
  std::filesystem::path write(const ImportOutput& out);

  // "12 characters mapped to code page 437" and the names that had to change,
  // for the counts line.
  std::string fold_summary() const;

 private:
  Library lib_;
  Domain* domain_;
  DocumentNames names_;
  FoldCounts folds_;
  std::set<std::string> files_;
  std::size_t warnings_ = 0;
};

}  // namespace hdx
