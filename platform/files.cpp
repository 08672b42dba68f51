#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/ascii.h"

namespace lumo {

bool InputFile::read_allowed() {
  if (faults_ == nullptr) return true;
  if (const int error = faults_->before_read()) {
    errno = error;
    return false;
  }
  return true;
}

std::size_t InputFile::read(std::span<std::uint8_t> dest) {
  last_read_failed_ = false;
  if (!file_ || dest.empty()) return 0;
  if (!read_allowed()) {
    last_read_failed_ = true;
    return 0;
  }
  const std::size_t n = std::fread(dest.data(), 1, dest.size(), file_.get());
  last_read_failed_ = n < dest.size() && std::ferror(file_.get()) != 0;
  return n;
}

bool InputFile::seek(std::int64_t offset) {
  if (!file_ || offset < 0) return false;
  return fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::int64_t InputFile::tell() { return file_ ? static_cast<std::int64_t>(ftello(file_.get())) : -1; }

std::int64_t InputFile::size() {
  if (!file_) return -1;
  struct stat st {};
  if (fstat(fileno(file_.get()), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool InputFile::read_line(std::span<char> dest) {
  if (!file_ || dest.size() < 2 || !read_allowed()) return false;
  return std::fgets(dest.data(), static_cast<int>(dest.size()), file_.get()) != nullptr;
}

namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks in one folder for a file whose name equals `leaf`, in any letter case.
std::optional<std::string> find_in_folder(const std::string& folder, std::string_view leaf) {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  if (is_regular_file(prefix + std::string(leaf))) return prefix + std::string(leaf);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    if (ascii_iequal(entry->d_name, leaf)) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  // Several spellings of one name: take the first in byte order, so the
  // choice does not depend on the order of the directory.
  std::optional<std::string> best;
  for (const auto& m : matches)
    if (is_regular_file(prefix + m) && (!best || m < *best)) best = m;
  if (!best) return std::nullopt;
  return prefix + *best;
}

std::optional<std::string> find_with_dos_forms(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (leaf.empty()) return std::nullopt;
  if (auto found = find_in_folder(folder, leaf)) return found;
  const std::string short_leaf = dos_short_name(leaf);
  if (short_leaf != leaf && !short_leaf.empty()) return find_in_folder(folder, short_leaf);
  return std::nullopt;
}

// A user document file: its extension (after the first ".") is "usr".
bool is_user_document_name(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = leaf.find('.');
  return dot != std::string_view::npos && ascii_iequal(leaf.substr(dot + 1), "usr");
}

}  // namespace

std::string dos_short_name(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = leaf.find('.');
  std::string_view base = leaf.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : leaf.substr(dot + 1);
  if (const auto dot2 = ext.find('.'); dot2 != std::string_view::npos) ext = ext.substr(0, dot2);
  std::string out;
  for (char c : base.substr(0, 8)) out += ascii_upper(c);
  if (!ext.empty()) {
    out += '.';
    for (char c : ext.substr(0, 3)) out += ascii_upper(c);
  }
  return out;
}

std::optional<std::string> FileSystem::resolve(std::string_view name) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  if (!user_dir_.empty() && name.front() != '/' && is_user_document_name(name)) {
    // The user's copies first; then those the library ships, never the
    // current folder's (which belong to whatever library lives there).
    if (auto found = find_with_dos_forms(user_dir_ + "/" + std::string(name))) return found;
    if (library_dir_.empty()) return std::nullopt;
    return find_with_dos_forms(library_dir_ + "/" + std::string(name));
  }
  if (auto found = find_with_dos_forms(name)) return found;
  if (name.front() != '/' && !library_dir_.empty() && library_dir_ != ".") {
    if (auto found = find_with_dos_forms(library_dir_ + "/" + std::string(name))) return found;
  }
  return std::nullopt;
}

InputFile FileSystem::open_read(std::string_view name) const {
  const auto path = resolve(name);
  if (!path) return InputFile();
  if (faults_ != nullptr) {
    if (const int error = faults_->before_open()) {
      errno = error;
      return InputFile();
    }
  }
  return InputFile(std::fopen(path->c_str(), "rb"), faults_);
}

}  // namespace lumo
