#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ascii.h"

namespace lumo {

InputFile::InputFile(std::FILE* f, FileFaults* faults) : faults_(faults) {
  if (f == nullptr) return;
  fd_ = Descriptor(dup(fileno(f)));
  std::fclose(f);
}

InputFile InputFile::from_descriptor(int fd, FileFaults* faults) {
  InputFile file;
  file.fd_ = Descriptor(fd);
  file.faults_ = faults;
  return file;
}

InputFile::Descriptor& InputFile::Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void InputFile::Descriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void InputFile::close() {
  fd_.reset();
  buffer_length_ = 0;
}

bool InputFile::read_allowed() {
  if (faults_ == nullptr) return true;
  if (const int error = faults_->before_read()) {
    errno = error;
    return false;
  }
  return true;
}

std::span<const std::uint8_t> InputFile::buffered() const {
  if (position_ < buffer_start_ || position_ >= buffer_start_ + static_cast<std::int64_t>(buffer_length_)) return {};
  const auto from = static_cast<std::size_t>(position_ - buffer_start_);
  return {buffer_.get() + from, buffer_length_ - from};
}

bool InputFile::fill() {
  if (!buffered().empty()) return true;
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
  buffer_length_ = 0;
  for (;;) {
    const ssize_t n = pread(fd_.get(), buffer_.get(), kBufferSize, static_cast<off_t>(position_));
    if (n >= 0) {
      buffer_start_ = position_;
      buffer_length_ = static_cast<std::size_t>(n);
      return n > 0;
    }
    if (errno != EINTR) {
      last_read_failed_ = true;
      return false;
    }
  }
}

std::size_t InputFile::read(std::span<std::uint8_t> dest) {
  last_read_failed_ = false;
  if (!is_open() || dest.empty()) return 0;
  if (!read_allowed()) {
    last_read_failed_ = true;
    return 0;
  }
  std::size_t done = 0;
  while (done < dest.size()) {
    // What the buffer could not hold whole goes straight to its place.
    if (buffered().empty() && dest.size() - done >= kBufferSize) {
      const ssize_t n = pread(fd_.get(), dest.data() + done, dest.size() - done, static_cast<off_t>(position_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) last_read_failed_ = true;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
      position_ += n;
      continue;
    }
    if (!fill()) break;
    const std::span<const std::uint8_t> have = buffered();
    const std::size_t n = std::min(have.size(), dest.size() - done);
    std::memcpy(dest.data() + done, have.data(), n);
    done += n;
    position_ += static_cast<std::int64_t>(n);
  }
  return done;
}

bool InputFile::seek(std::int64_t offset) {
  if (!is_open() || offset < 0 || offset > std::numeric_limits<off_t>::max()) return false;
  position_ = offset;
  return true;
}

std::int64_t InputFile::size() {
  if (!is_open()) return -1;
  struct stat st {};
  if (fstat(fd_.get(), &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

namespace {

// Folder times on some file systems (FAT keeps two seconds) are coarse: a
// change within this long of a reading may leave the time as it was.
constexpr std::time_t kTimeGrainSeconds = 3;

FileIdentity identity_of(const struct stat& st) {
  return {.device = static_cast<std::uint64_t>(st.st_dev),
          .inode = static_cast<std::uint64_t>(st.st_ino),
          .size = static_cast<std::int64_t>(st.st_size),
          .modified_sec = st.st_mtim.tv_sec,
          .modified_nsec = st.st_mtim.tv_nsec,
          .changed_sec = st.st_ctim.tv_sec,
          .changed_nsec = st.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> InputFile::identity() const {
  struct stat st {};
  if (!is_open() || fstat(fd_.get(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

bool InputFile::read_line(std::span<char> dest) {
  last_read_failed_ = false;
  if (!is_open() || dest.size() < 2 || !read_allowed()) return false;
  // As fgets: up to the line's end or a full buffer; nothing read at the end
  // of the file, or an error on the way, gives no line.
  std::size_t done = 0;
  bool line_end = false;
  while (done + 1 < dest.size() && !line_end && fill()) {
    const std::span<const std::uint8_t> have = buffered();
    std::size_t n = std::min(have.size(), dest.size() - 1 - done);
    if (const void* nl = std::memchr(have.data(), '\n', n)) {
      n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nl) - have.data()) + 1;
      line_end = true;
    }
    std::memcpy(dest.data() + done, have.data(), n);
    done += n;
    position_ += static_cast<std::int64_t>(n);
  }
  if (last_read_failed_ || done == 0) return false;
  dest[done] = '\0';
  return true;
}

namespace {

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_time(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool FolderListing::is_current(const std::string& folder) {
  if (!valid_) return false;
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !same_time(st.st_mtim, modified_)) return false;
  // A listing read in the same grain of time as the folder's last change
  // may miss a later change that left the time unchanged.
  return read_at_.tv_sec - modified_.tv_sec > kTimeGrainSeconds;
}

std::uint32_t FolderListing::folded_hash(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<std::uint8_t>(ascii_lower(c));
    h *= 16777619u;
  }
  return h;
}

void FolderListing::read(const std::string& folder) {
  valid_ = false;
  names_.clear();
  spellings_.clear();
  table_.clear();
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return;
  // The time of reading is taken before the time of the folder, so that a
  // change while reading shows as too close to tell.
  clock_gettime(CLOCK_REALTIME, &read_at_);
  modified_ = st.st_mtim;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  struct Entry {
    std::size_t offset;
    std::size_t length;
    unsigned char type;
    std::uint32_t hash;
    std::size_t next;  // the next entry of the same small-letter form; npos ends
  };
  constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
  std::vector<Entry> entries;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    entries.push_back({names_.size(), name.size(), entry->d_type, folded_hash(name), kEnd});
    names_.append(name);
  }
  closedir(dir);
  if (entries.size() >= std::numeric_limits<std::uint32_t>::max() / 4) return;  // a folder no library has

  // Chains of the entries of one small-letter form, then each chain laid
  // out as one group.
  std::size_t slots = 16;
  while (slots < 2 * entries.size()) slots *= 2;
  const auto name_of = [&](const Entry& e) { return std::string_view(names_).substr(e.offset, e.length); };
  std::vector<std::size_t> heads(slots, kEnd);
  std::vector<std::size_t> tails(slots, kEnd);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t slot = entries[i].hash & (slots - 1);
    while (heads[slot] != kEnd && (entries[heads[slot]].hash != entries[i].hash ||
                                   !ascii_iequal(name_of(entries[heads[slot]]), name_of(entries[i]))))
      slot = (slot + 1) & (slots - 1);
    if (heads[slot] == kEnd) heads[slot] = i;
    else entries[tails[slot]].next = i;
    tails[slot] = i;
  }
  spellings_.reserve(entries.size());
  table_.assign(slots, Group{});
  for (std::size_t slot = 0; slot < slots; ++slot) {
    if (heads[slot] == kEnd) continue;
    Group& group = table_[slot];
    group.hash = entries[heads[slot]].hash;
    group.first = static_cast<std::uint32_t>(spellings_.size());
    for (std::size_t i = heads[slot]; i != kEnd; i = entries[i].next)
      spellings_.push_back({name_of(entries[i]), entries[i].type});
    group.count = static_cast<std::uint32_t>(spellings_.size() - group.first);
  }
  valid_ = true;
}

std::optional<std::span<const FolderListing::Spelling>> FolderListing::spellings(const std::string& folder,
                                                                                std::string_view leaf,
                                                                                std::uint64_t hold) {
  if (hold == 0 || checked_under_ != hold) {
    if (!is_current(folder)) read(folder);
    checked_under_ = hold;
  }
  if (!valid_) return std::nullopt;
  return find(leaf);
}

std::optional<std::span<const FolderListing::Spelling>> FolderListing::spellings_held(std::string_view leaf,
                                                                                     std::uint64_t hold) const {
  if (hold == 0 || checked_under_ != hold || !valid_) return std::nullopt;
  return find(leaf);
}

std::span<const FolderListing::Spelling> FolderListing::find(std::string_view leaf) const {
  const std::uint32_t hash = folded_hash(leaf);
  const std::size_t mask = table_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const Group& group = table_[slot];
    if (group.count == 0) return {};
    const std::span<const Spelling> found(spellings_.data() + group.first, group.count);
    if (group.hash == hash && ascii_iequal(found.front().name, leaf)) return found;
  }
}

FileSystem::ListingHold::ListingHold(const FileSystem& files) : files_(files) {
  const std::lock_guard<std::shared_mutex> hold(files_.listings_lock_);
  if (files_.holds_++ == 0) files_.hold_id_ = ++files_.holds_made_;
}

FileSystem::ListingHold::~ListingHold() {
  const std::lock_guard<std::shared_mutex> hold(files_.listings_lock_);
  if (--files_.holds_ == 0) files_.hold_id_ = 0;
}

namespace {

// Whether a folder entry is a regular file: its type as listed, else (a
// link, or a file system that does not say) a look at the file.
bool is_listed_regular_file(const std::string& path, unsigned char type) {
  if (type == DT_REG) return true;
  if (type != DT_UNKNOWN && type != DT_LNK) return false;
  return is_regular_file(path);
}

}  // namespace

// Looks in one folder for a file whose name equals `leaf`, in any letter case.
FileSystem::FolderLookup FileSystem::find_in_folder(const std::string& folder, std::string_view leaf) const {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  const std::string dir_name = folder.empty() ? "." : folder;
  // The spellings other than the exact name of a regular file, copied out
  // of the listing: their types may need a look at the file.
  std::vector<std::pair<std::string, unsigned char>> others;
  bool listed_folder = false;
  // The spellings of the name: the exact name of a regular file answers at
  // once, the others are copied for a closer look.
  const auto take = [&](std::span<const FolderListing::Spelling> listed) -> std::optional<FolderLookup> {
    for (const auto& m : listed)
      if (m.name == leaf && m.type == DT_REG) return FolderLookup{prefix + std::string(leaf), true};
    for (const auto& m : listed) others.emplace_back(std::string(m.name), m.type);
    return std::nullopt;
  };
  bool looked = false;
  {
    // Most lookups under a hold share the lock; a folder not yet checked
    // under it is looked at alone.
    const std::shared_lock<std::shared_mutex> shared(listings_lock_);
    if (const auto found = listings_.find(dir_name); found != listings_.end())
      if (const auto listed = found->second.spellings_held(leaf, hold_id_)) {
        looked = listed_folder = true;
        if (auto answer = take(*listed)) return *answer;
      }
  }
  if (!looked) {
    const std::lock_guard<std::shared_mutex> hold(listings_lock_);
    const auto listed = listings_[dir_name].spellings(dir_name, leaf, hold_id_);
    listed_folder = listed.has_value();
    if (listed) {
    // The name as given comes first; a name the current listing lacks is not
    // there, so a miss costs no look at the file itself.
      if (auto answer = take(*listed)) return *answer;
    }
  }
  if (!listed_folder) {
    // A folder that cannot be listed may still let a file in it be opened by its name.
    std::string exact = prefix + std::string(leaf);
    if (!is_regular_file(exact)) return {std::nullopt, false};
    return {std::move(exact), false};
  }
  for (const auto& [name, type] : others)
    if (name == leaf && is_listed_regular_file(prefix + name, type)) return {prefix + name, true};
  // Several spellings of one name: take the first in byte order, so the
  // choice does not depend on the order of the directory.
  const std::string* best = nullptr;
  for (const auto& [name, type] : others)
    if ((best == nullptr || name < *best) && is_listed_regular_file(prefix + name, type)) best = &name;
  if (best == nullptr) return {std::nullopt, true};
  return {prefix + *best, true};
}

std::optional<std::string> FileSystem::find_with_dos_forms(std::string_view name) const {
  const auto slash = name.rfind('/');
  const std::string folder = slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash));
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (leaf.empty()) return std::nullopt;
  const FolderLookup as_given = find_in_folder(folder, leaf);
  if (as_given.path) return as_given.path;
  const std::string short_leaf = dos_short_name(leaf);
  if (short_leaf == leaf || short_leaf.empty()) return std::nullopt;
  // A short form that differs only in letter case has the same spellings
  // in the listing, which have just been tried.
  if (as_given.listed && ascii_iequal(short_leaf, leaf)) return std::nullopt;
  return find_in_folder(folder, short_leaf).path;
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

void FileSystem::set_library_dir(std::string dir) {
  library_dir_ = std::move(dir);
  struct stat here {};
  struct stat there {};
  library_dir_is_current_ = library_dir_ == "." || (stat(".", &here) == 0 && stat(library_dir_.c_str(), &there) == 0 &&
                                                    here.st_dev == there.st_dev && here.st_ino == there.st_ino);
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
  if (name.front() != '/' && !library_dir_.empty() && !library_dir_is_current_) {
    if (auto found = find_with_dos_forms(library_dir_ + "/" + std::string(name))) return found;
  }
  return std::nullopt;
}

InputFile FileSystem::open_read(std::string_view name) const {
  const auto path = resolve(name);
  if (!path) return InputFile();
  return open_path(*path);
}

std::optional<FileIdentity> FileSystem::identity(const std::string& path) const {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identity_of(st);
}

bool FileSystem::settled(const FileIdentity& identity) const {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - identity.changed_sec >= change_grain_;
}

InputFile FileSystem::open_path(const std::string& path) const {
  if (faults_ != nullptr) {
    if (const int error = faults_->before_open()) {
      errno = error;
      return InputFile();
    }
  }
  return InputFile::from_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC), faults_);
}

}  // namespace lumo
