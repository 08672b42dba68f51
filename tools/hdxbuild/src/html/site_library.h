// A library read back from its files, as the site sees it: one page source
// per document and plain file, and names, places and file names looked up
// the way the reader looks them up.
//
//   pages   [0] Main (volume 1000)  [1] Help  ...  [n] Notes (the user copy
//           shown in place of the library's)  ...  [m] contents.lst (a file)
//
// A user copy stands in for the library document of its name, as it does
// when the reader follows a link; a user copy without one is a page of its
// own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hdx/extract.h"

namespace hdx::html {

struct PageSource {
  const Document* document = nullptr;                    // a document, or
  const PlainFile* file = nullptr;                       // a plain file or contents list
  const Domain* domain = nullptr;                        // the domain of the document's volume
  std::optional<std::pair<uint16_t, uint32_t>> place{};  // where it stood (volume, offset)
  std::string name{};                                    // the document's or the file's name (UTF-8)
};

class SiteLibrary {
 public:
  explicit SiteLibrary(const ReadLibrary& read);

  const Library& library() const { return read_.library; }
  const std::vector<PageSource>& pages() const { return pages_; }
  std::optional<std::size_t> entry() const { return find_document("**" + read_.library.entry); }

  // A name as a link or binding gives it: "Cats", "**Cats", "**(man)Cats".
  std::optional<std::size_t> find_document(std::string_view link_name) const;
  // A document link: nothing for functions and for targets that name no document.
  std::optional<std::size_t> find_target(const Target& target) const;
  // The document stored at an offset of a volume (an index line's target).
  std::optional<std::size_t> find_place(uint16_t volume, uint32_t offset) const;
  // A plain file by the name a contents list or a binding gives it.
  std::optional<std::size_t> find_file(std::string_view file_name) const;
  // The key bindings a page answers to: its domain's first, then the
  // library's, each key once.
  std::vector<const KeyBinding*> bindings(std::size_t page) const;

 private:
  struct VolumeEntry {
    const Volume* volume;
    const Domain* domain;
    bool user_pointer;  // empty; its user twin is the user-document file
  };
  std::size_t add_page(PageSource page);
  std::optional<std::size_t> find_user_copy(std::string_view name) const;

  const ReadLibrary& read_;
  std::vector<PageSource> pages_;
  std::vector<VolumeEntry> volumes_;                                             // in configuration order
  std::map<std::pair<const Volume*, std::string>, std::size_t> by_volume_name_;  // folded names
  std::map<std::string, std::size_t> user_pages_;                                // folded names
  std::map<std::pair<uint16_t, uint32_t>, std::size_t> by_place_;
};

}  // namespace hdx::html
