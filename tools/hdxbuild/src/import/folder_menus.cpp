/*
 * Builds one menu document per folder of an imported tree, with marks that lead to its subfolders
 * and files. add_file collects the files and creates the folders above them; name_folders must
 * come next, once all files are in, because write takes the menu names from it for the links
 * between folders. write changes nothing in the tree and sorts copies.
 */
#include "import/folder_menus.h"

#include <algorithm>

#include "import/line_wrapper.h"
#include "import/text_markup.h"

namespace hdx {

std::string parent_folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A new folder enters itself in its parent, which is created the same way up to the root "". Only
// a fresh one does so, so no subfolder is listed twice.
FolderMenus::Folder& FolderMenus::folder(const std::string& path) {
  auto [it, fresh] = folders_.try_emplace(path);
  if (fresh && !path.empty()) {
    auto& up = folder(parent_folder(path)).subfolders;
    up.push_back(path);
  }
  return folders_[path];
}

void FolderMenus::add_file(File file) {
  const std::string dir = parent_folder(file.path);
  folder(dir).files.push_back(std::move(file));
}

void FolderMenus::name_folders(DocumentNames& names, const std::string& top, const std::string& title) {
  // Makes sure the root exists even if no file was added. `top` is used as it stands, not claimed
  // from `names`.
  folder("");
  title_ = title;
  for (auto& [path, f] : folders_) f.menu = path.empty() ? top : names.claim(path + "/");
}

std::string FolderMenus::menu_of(const std::string& path) const {
  auto it = folders_.find(path);
  return it == folders_.end() ? "" : it->second.menu;
}

std::vector<std::string> FolderMenus::folders() const {
  std::vector<std::string> all;
  for (const auto& [path, f] : folders_) all.push_back(path);
  return all;
}

const std::vector<FolderMenus::File>& FolderMenus::files_in(const std::string& path) const {
  static const std::vector<File> none;
  auto it = folders_.find(path);
  return it == folders_.end() ? none : it->second.files;
}

std::size_t FolderMenus::write(ImportedLibrary& lib, Volume& volume, const OwnText& own_text,
                               const std::vector<Link>& key_links) const {
  std::size_t documents = 0;
  for (const auto& [path, f] : folders_) {
    LinkedText text;
    auto subfolders = f.subfolders;
    std::sort(subfolders.begin(), subfolders.end());
    auto files = f.files;
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
    // For "docs/a" the prefix is 7, so "docs/a/x.md" is shown as "x.md".
    const std::size_t prefix = path.empty() ? 0 : path.size() + 1;
    // Names line up in one column; descriptions follow two blanks after the longest name.
    std::size_t column = 0;
    for (const auto& s : subfolders) column = std::max(column, s.size() - prefix + 1);
    for (const auto& file : files) column = std::max(column, file.path.size() - prefix);
    // The cap keeps one long name from pushing all descriptions to the right. With a column of 12,
    // a name of 8 gets 6 blanks and one of 12 gets 2; a name beyond the cap also gets 2.
    column = std::min<std::size_t>(column, 36);
    for (const auto& s : subfolders) {
      const auto it = folders_.find(s);
      text.add_line("  " + text.mark(it->second.menu) + " " + display_text(s.substr(prefix) + "/", lib.folds()));
    }
    for (const auto& file : files) {
      std::string shown = file.path.substr(prefix);
      std::string line = "  " + text.mark(file.doc) + " " + display_text(shown, lib.folds());
      if (!file.description.empty()) {
        const std::size_t width = shown.size();
        line += std::string(width < column ? column - width + 2 : 2, ' ');
        const std::string desc = display_text(file.description, lib.folds());
        line += desc;
      }
      for (auto& l : wrap_line(line)) text.add_line(std::move(l));
    }
    if (subfolders.empty() && files.empty()) text.add_line("  (no documents here)");
    if (own_text) own_text(path, text);
    LinkedText::Shape shape{.name = f.menu, .kind = Kind::Menu, .header = {}, .key_links = key_links};
    // Only the root has no link upwards.
    if (!path.empty()) shape.key_links.push_back(ImportedLibrary::up_link(menu_of(parent_folder(path))));
    shape.header.push_back("[" + display_text(path.empty() ? title_ : path + "/", lib.folds()) + "]");
    shape.header.push_back("");
    documents += text.write(volume, shape, lib.names());
  }
  return documents;
}

}  // namespace hdx
