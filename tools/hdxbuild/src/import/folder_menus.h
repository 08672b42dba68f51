// A folder tree of imported files as menus: one menu document per folder,
// its subfolders first ("<A> guides/"), then its files with a description
// ("<C> install.md  Installing"), then the folder's own text when the
// importer gives one (a README). Alt-U leads up to the folder above.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "import/imported_library.h"
#include "import/linked_text.h"

namespace hdx {

class FolderMenus {
 public:
  struct File {
    std::string path;         // relative, "/" between folders
    std::string doc;          // the document it became
    std::string description;  // UTF-8, may be empty
  };
  void add_file(File file);
  void add_folder(const std::string& path) { folder(path); }

  // Claims a document name "path/" for every folder but the top one, whose
  // menu is `top` (a name claimed already); `title` heads the top folder's menu.
  void name_folders(DocumentNames& names, const std::string& top, const std::string& title);
  // The menu of a folder ("" is the top); empty when there is none.
  std::string menu_of(const std::string& folder) const;
  std::vector<std::string> folders() const;  // sorted, "" first
  const std::vector<File>& files_in(const std::string& folder) const;

  // `own_text` may add the folder's own text below its entries.
  using OwnText = std::function<void(const std::string& folder, LinkedText& text)>;
  // Writes every menu into `volume`; returns the number of documents.
  std::size_t write(ImportedLibrary& lib, Volume& volume, const OwnText& own_text,
                    const std::vector<Link>& key_links = {}) const;

 private:
  struct Folder {
    std::string menu;
    std::vector<std::string> subfolders;
    std::vector<File> files;
  };
  Folder& folder(const std::string& path);
  std::map<std::string, Folder> folders_;
  std::string title_;
};

// The folder part of a relative path ("a/b/c.md" gives "a/b", "c.md" gives "").
std::string parent_folder(const std::string& path);

}  // namespace hdx
