// The reader's bookmarks and saved-place file on any bytes: a file read as
// sound must write back to the same bookmarks, and no file may crash the
// reading or yield more than the bookmarks a file may hold.
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/commands/bookmark_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kLibrary = "/lib/lumo.cfg";
  std::vector<Bookmark> read;
  if (BookmarkFile::parse(text, kLibrary, read) != BookmarkFile::Read::ok) {
    if (!read.empty()) std::abort();  // a refused file gives nothing
    return 0;
  }
  if (read.size() > BookmarkFile::kMaxBookmarks) std::abort();
  std::vector<Bookmark> again;
  if (BookmarkFile::parse(BookmarkFile::format(kLibrary, read), kLibrary, again) != BookmarkFile::Read::ok) std::abort();
  if (again.size() != read.size()) std::abort();
  for (std::size_t i = 0; i < read.size(); ++i)
    if (!again[i].same_place(read[i]) || again[i].name != read[i].name || again[i].title != read[i].title)
      std::abort();
  return 0;
}
