/*
 * Finds the files below a folder and reads them whole, with a size limit on each read. The plain
 * reader reports failure as an empty optional, while the gzip reader throws a BuildError that
 * names the file, so callers handle the two differently.
 */
#include "import/source_files.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "hdx/library.h"

namespace hdx {

namespace fs = std::filesystem;

std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  // An error ends the walk without a message, and the files found up to then are returned; a root
  // that cannot be opened gives an empty list.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::string> read_bytes(const fs::path& file, std::size_t max) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Checking the size first means an oversized file is never loaded.
  if (ec || size > max) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::string read_maybe_compressed(const fs::path& file, std::size_t max) {
  gzFile in = gzopen(file.c_str(), "rb");  // reads plain files as they are, too
  if (!in) throw BuildError(file.string() + ": cannot be opened");
  std::unique_ptr<gzFile_s, decltype(&gzclose)> guard(in, &gzclose);
  std::string out;
  char buf[65536];
  for (;;) {
    const int n = gzread(in, buf, sizeof buf);
    if (n < 0) throw BuildError(file.string() + ": cannot be read (damaged compressed data)");
    if (n == 0) {
      // gzread also returns 0 when compressed data stops early; gzerror tells that from a proper
      // end.
      int err = Z_OK;
      gzerror(in, &err);
      if (err != Z_OK) throw BuildError(file.string() + ": cannot be read (compressed data cut short or damaged)");
      break;
    }
    out.append(buf, std::size_t(n));
    // The unpacked size is not known beforehand, so it is checked after each block; at most one
    // buffer beyond the limit is held.
    if (out.size() > max)
      throw BuildError(file.string() + ": larger than " + std::to_string(max >> 20) + " MB unpacked");
  }
  return out;
}

bool looks_like_text(const std::string& bytes) {
  return std::string_view(bytes).substr(0, 65536).find('\0') == std::string_view::npos;
}

}  // namespace hdx
