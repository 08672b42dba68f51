// Where libraries are found on Linux.
//
// `lumo NAME` reads NAME.cfg (or NAME) from the current folder. When it is not
// there, these folders are searched in this order:
//
//   each folder of $LUMO_PATH (colon-separated)
//   $XDG_DATA_HOME/lumo/NAME/          (default ~/.local/share/lumo/NAME/)
//   each $XDG_DATA_DIRS/lumo/NAME/     (default /usr/local/share, /usr/share)
//   the installation's share/lumo      (where the shipped help is "lumo")
//
// A library found there keeps the user's own files (the colour file and the
// user documents, *.usr) in $XDG_CONFIG_HOME/lumo/NAME/, never beside the
// library. Relative XDG settings are ignored, as the XDG rules say.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumo {

// A library found on the path.
struct FoundLibrary {
  std::string config_path;  // its configuration file
  std::string folder;       // the folder it was found in
  std::string user_folder;  // where the user's own files of this library live
};

// One library of the listing.
struct ListedLibrary {
  std::string name;
  std::string folder;
};

class LibraryPath {
 public:
  // The value of an environment setting; nothing when it is not set.
  using Environment = std::function<std::optional<std::string>(const std::string&)>;

  // The process's environment and the installation the program runs from.
  LibraryPath();
  LibraryPath(Environment environment, std::string installed_folder);

  // Whether the name can be searched for on the path: not empty, no folder
  // in it (a name with a "/" is a file name, looked for only as given).
  static bool searchable(const std::string& name);

  // The folders searched for `name` after the current folder, in order.
  std::vector<std::string> folders_for(const std::string& name) const;

  // The library `name` in the first of folders_for that holds it.
  std::optional<FoundLibrary> find(const std::string& name) const;

  // Every library of the current folder and of the path, in search order.
  std::vector<ListedLibrary> list() const;

  // The line for standard error when `name` is found nowhere.
  std::string not_found_note(const std::string& name) const;

  // The folder of the user's own files of the library `name`.
  std::string user_folder(const std::string& name) const;

  // The absolute path of the current folder.
  static std::string current_folder();

  // Makes the folder and those above it; whether it is there afterwards.
  static bool make_folder(const std::string& folder);

 private:
  std::string data_home() const;
  std::vector<std::string> data_dirs() const;  // absolute XDG_DATA_DIRS, without a trailing "/"
  std::string config_home() const;
  std::string home() const;

  Environment environment_;
  std::string installed_folder_;  // share/lumo of the installation
};

// Whether `argument` names an existing file as given or with ".cfg" added:
// how an argument that begins with "/" is told from an option.
bool names_library_file(const std::string& argument);

}  // namespace lumo
