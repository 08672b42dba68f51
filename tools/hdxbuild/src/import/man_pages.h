// The installed manual pages: the folders of the manual path, their section
// folders, and the page files in them.
//
//   /usr/share/man/            a folder of the manual path
//     man1/ls.1.gz             English pages: section folder "man" + section
//     man1/openssl.1ssl.gz     the file's own section may carry a suffix
//     man3/sin.3 -> cos.3.gz   a symbolic link: another name of the page
//     de/man1/ls.1.gz          pages in another language (--lang de)
//
// The first folder of the path that holds a page name wins, as man has it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace hdx {

struct ManPageFile {
  std::filesystem::path path;  // the file to render
  std::string name;            // "ls"
  std::string section;         // the file's own section: "1", "1ssl", "3pm"
  std::string folder_section;  // the section of its folder: "1"
  std::string title() const { return name + "(" + section + ")"; }  // "ls(1)"
};

// Another name of a page: a symbolic link to a page file of the set.
struct ManAlias {
  std::string name;
  std::string section;
  std::size_t page = 0;  // index into ManPageSet::pages
};

struct ManPageSet {
  std::vector<ManPageFile> pages;  // sorted by section folder, then name
  std::vector<ManAlias> aliases;
  std::vector<std::string> warnings;  // pages left out, each named
};

struct ManSearch {
  std::vector<std::filesystem::path> folders{};  // the manual path, first wins
  std::string lang{};                            // empty: English (the section folders themselves)
  std::vector<std::string> sections{};           // empty: every section
};

// The manual path: $MANPATH when it is set, else what the `manpath`
// program prints, else /usr/share/man. As for man, an empty part of
// $MANPATH (a colon at either end, or two together) stands for the
// system's path.
std::vector<std::filesystem::path> manual_path();

// $MANPATH's folders with `system` in the place of its first empty part
// (later empty parts add nothing; a folder is listed once).
std::vector<std::filesystem::path> expand_manual_path(const std::string& manpath,
                                                      const std::vector<std::filesystem::path>& system);

// Every page of the search; a page that cannot be read (a link that leads
// nowhere) is left out with a warning.
ManPageSet find_man_pages(const ManSearch& search);

// "ls.1.gz" -> name "ls", section "1"; false for a name without a section
// or whose section does not begin with the folder's.
bool split_page_file_name(const std::string& file_name, const std::string& folder_section, std::string& name,
                          std::string& section);

}  // namespace hdx
