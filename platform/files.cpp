#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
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

std::string lower_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool same_time(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Folder times on some file systems (FAT keeps two seconds) are coarse: a
// change within this long of a reading may leave the time as it was.
constexpr std::time_t kTimeGrainSeconds = 3;

}  // namespace

bool FolderListing::is_current(const std::string& folder) {
  if (!valid_) return false;
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !same_time(st.st_mtim, modified_)) return false;
  // A listing read in the same grain of time as the folder's last change
  // may miss a later change that left the time unchanged.
  return read_at_.tv_sec - modified_.tv_sec > kTimeGrainSeconds;
}

void FolderListing::read(const std::string& folder) {
  valid_ = false;
  by_lower_.clear();
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return;
  // The time of reading is taken before the time of the folder, so that a
  // change while reading shows as too close to tell.
  clock_gettime(CLOCK_REALTIME, &read_at_);
  modified_ = st.st_mtim;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) by_lower_[lower_name(entry->d_name)].emplace_back(entry->d_name);
  closedir(dir);
  valid_ = true;
}

const std::vector<std::string>* FolderListing::spellings(const std::string& folder, std::string_view leaf) {
  static const std::vector<std::string> kNone;
  if (!is_current(folder)) read(folder);
  if (!valid_) return nullptr;
  const auto found = by_lower_.find(lower_name(leaf));
  return found == by_lower_.end() ? &kNone : &found->second;
}

// Looks in one folder for a file whose name equals `leaf`, in any letter case.
std::optional<std::string> FileSystem::find_in_folder(const std::string& folder, std::string_view leaf) const {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  const std::string exact = prefix + std::string(leaf);
  const std::string dir_name = folder.empty() ? "." : folder;
  std::optional<std::vector<std::string>> listed;
  {
    const std::lock_guard<std::mutex> hold(listings_lock_);
    if (const std::vector<std::string>* found = listings_[dir_name].spellings(dir_name, leaf)) listed = *found;
  }
  // A folder that cannot be listed may still let a file in it be opened by its name.
  if (!listed) return is_regular_file(exact) ? std::optional<std::string>(exact) : std::nullopt;
  const std::vector<std::string>* spellings = &*listed;
  // The name as given comes first; a name the current listing lacks is not
  // there, so a miss costs no look at the file itself.
  if (std::find(spellings->begin(), spellings->end(), leaf) != spellings->end() && is_regular_file(exact))
    return exact;
  // Several spellings of one name: take the first in byte order, so the
  // choice does not depend on the order of the directory.
  std::optional<std::string> best;
  for (const auto& m : *spellings)
    if (is_regular_file(prefix + m) && (!best || m < *best)) best = m;
  if (!best) return std::nullopt;
  return prefix + *best;
}

std::optional<std::string> FileSystem::find_with_dos_forms(std::string_view name) const {
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (leaf.empty()) return std::nullopt;
  if (auto found = find_in_folder(folder, leaf)) return found;
  const std::string short_leaf = dos_short_name(leaf);
  if (short_leaf != leaf && !short_leaf.empty()) return find_in_folder(folder, short_leaf);
  return std::nullopt;
}

namespace {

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
