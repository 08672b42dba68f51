#include "import/source_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

namespace hdx {

namespace fs = std::filesystem;

std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> files;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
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
  if (ec || size > max) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool looks_like_text(const std::string& bytes) {
  return std::string_view(bytes).substr(0, 65536).find('\0') == std::string_view::npos;
}

}  // namespace hdx
