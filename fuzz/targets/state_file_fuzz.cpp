// The reader's bookmarks and saved-place files on any bytes: a file read as
// sound must write back to the same bookmarks (or the same place and
// histories), and no file may crash the reading or yield more than the
// bookmarks a file may hold.
#include <cstdlib>
#include <string>
#include <vector>

#include "reader/commands/bookmark_file.h"
#include "reader/commands/place_file.h"

namespace {

constexpr std::string_view kLibrary = "/lib/lumo.cfg";

// A saved place read as sound writes a text that reads back to itself.
void check_place(const std::string& text) {
  using namespace lumo;
  KeptPlace read;
  if (PlaceFile::parse(text, kLibrary, read) != PlaceFile::Read::ok) return;
  for (const KeptRing* ring : {&read.back, &read.up, &read.forward})
    if (ring->count < -1 || ring->count > kHistorySize || ring->next < 0 || ring->next >= kHistorySize) std::abort();
  const std::string written = PlaceFile::format(kLibrary, read);
  KeptPlace again;
  if (PlaceFile::parse(written, kLibrary, again) != PlaceFile::Read::ok) std::abort();
  if (PlaceFile::format(kLibrary, again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_place(text);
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
