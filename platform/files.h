// Files on Linux as the reader sees them.
//
// Every file the reader opens for reading goes through FileSystem::open_read,
// which finds libraries copied from DOS disks: the name as given, else the
// same name in another letter case, else its DOS 8.3 form (man1.ddb_packed ->
// MAN1.DDB) in any letter case. A relative name is also looked for beside the
// configuration file once its folder is known.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_faults.h"

namespace lumo {

// What tells one state of a file from another without reading it: a file
// whose device, inode, size and times are those recorded holds the bytes it
// held then (every write moves its change time, which no one can set).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_sec = 0;
  std::int64_t modified_nsec = 0;
  std::int64_t changed_sec = 0;
  std::int64_t changed_nsec = 0;

  bool same_file_state(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified_sec == o.modified_sec &&
           modified_nsec == o.modified_nsec && changed_sec == o.changed_sec && changed_nsec == o.changed_nsec;
  }
};

// A file open for reading in binary mode; closed when destroyed. Reads go
// through a small buffer of its own at the position kept here, each one a
// single positioned read of the file, so a seek costs no system call and a
// file read once from its start takes one read whatever its reads ask.
class InputFile {
 public:
  InputFile() = default;
  // Takes the stream, which is used only for its descriptor and closed with
  // the file. Reads ask `faults` first when it is given.
  explicit InputFile(std::FILE* f, FileFaults* faults = nullptr);
  // Takes an open descriptor (closed with the file); -1 makes a file that is not open.
  static InputFile from_descriptor(int fd, FileFaults* faults = nullptr);

  bool is_open() const { return fd_.get() >= 0; }
  explicit operator bool() const { return is_open(); }

  // Reads up to dest.size() bytes; returns the count read (0 at the end or on error).
  std::size_t read(std::span<std::uint8_t> dest);
  // Whether the last read stopped on an error rather than at the end of the file.
  bool last_read_failed() const { return last_read_failed_; }
  // Positions from the start of the file; false when it fails.
  bool seek(std::int64_t offset);
  std::int64_t tell() const { return is_open() ? position_ : -1; }
  // The size of the file, or -1 when it cannot be found.
  std::int64_t size();
  // The open file's identity; none when it cannot be found.
  std::optional<FileIdentity> identity() const;
  // Reads one line like fgets into dest (at most dest.size() - 1 characters and a NUL);
  // false at the end of the file or on a read error.
  bool read_line(std::span<char> dest);
  void close();

 private:
  struct Descriptor {
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset();

   private:
    int fd_ = -1;
  };
  // False, with errno set, when the fault plan fails this read.
  bool read_allowed();
  // Makes the buffer hold the byte at position_ if the file has one; false
  // at the end of the file or on an error (last_read_failed_ set).
  bool fill();
  // The buffered bytes from position_ on.
  std::span<const std::uint8_t> buffered() const;

  static constexpr std::size_t kBufferSize = 4096;

  Descriptor fd_;
  FileFaults* faults_ = nullptr;
  bool last_read_failed_ = false;
  std::int64_t position_ = 0;
  std::int64_t buffer_start_ = 0;  // the file position of buffer_[0]
  std::size_t buffer_length_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

// The names in one folder, grouped by their small-letter form, as read at
// one moment. Finding a name in another letter case or its 8.3 form would
// otherwise read the whole folder once per form tried; a library of
// thousands of volumes tries several forms for each.
//
// Layout: every name read, one after another in names_; spellings_ holds a
// view of each, those of one small-letter form side by side; table_ is an
// open-addressed hash table (a power of two of slots, linear probing) of
// the groups, so that a lookup costs one hash of the name asked for and no
// allocation, found or not.
class FolderListing {
 public:
  struct Spelling {
    std::string_view name;
    unsigned char type = 0;  // the folder's entry type (DT_REG, DT_LNK, DT_UNKNOWN ...)
  };

  // The folder's spellings of `leaf` in any letter case, as last read (valid
  // until the next call); the folder is read again first when it changed
  // since (its modification time differs, or was too close to the last
  // reading to tell). A listing read or checked under the same non-zero
  // `hold` is taken as it is. None when the folder cannot be read.
  std::optional<std::span<const Spelling>> spellings(const std::string& folder, std::string_view leaf,
                                                     std::uint64_t hold);
  // The same without a look at the folder, for a listing read or checked
  // under this non-zero hold; none when it was not.
  std::optional<std::span<const Spelling>> spellings_held(std::string_view leaf, std::uint64_t hold) const;

 private:
  struct Group {
    std::uint32_t hash = 0;
    std::uint32_t first = 0;  // in spellings_
    std::uint32_t count = 0;  // 0: an empty slot
  };
  static std::uint32_t folded_hash(std::string_view name);
  std::span<const Spelling> find(std::string_view leaf) const;
  bool is_current(const std::string& folder);
  void read(const std::string& folder);

  bool valid_ = false;
  std::uint64_t checked_under_ = 0;
  std::timespec modified_{};
  std::timespec read_at_{};
  std::string names_;
  std::vector<Spelling> spellings_;
  std::vector<Group> table_;
};

class FileSystem {
 public:
  // While one is alive, each folder is compared with its modification time
  // once and then taken as it is: one lookup over thousands of volumes sees
  // the folder at one moment and asks after it once, not once per name.
  class ListingHold {
   public:
    explicit ListingHold(const FileSystem& files);
    ~ListingHold();
    ListingHold(const ListingHold&) = delete;
    ListingHold& operator=(const ListingHold&) = delete;

   private:
    const FileSystem& files_;
  };

  // The folder of the configuration file; relative names are also looked
  // for there, unless it is the current folder (the reader never changes
  // its current folder), where they have just been looked for.
  void set_library_dir(std::string dir);
  const std::string& library_dir() const { return library_dir_; }

  // The folder of the user's own files of a library found on the library
  // path: relative names of user documents (*.usr) are looked for there,
  // then beside the library (the copies it ships), never in the current
  // folder.
  void set_user_dir(std::string dir) { user_dir_ = std::move(dir); }
  const std::string& user_dir() const { return user_dir_; }

  // The path under which the name exists, found as described above.
  std::optional<std::string> resolve(std::string_view name) const;
  // The file found by resolve, open for reading; not open (errno set) when
  // there is none or it cannot be opened.
  InputFile open_read(std::string_view name) const;
  // A path as resolve gives it, opened as it is.
  InputFile open_path(const std::string& path) const;
  // The identity of the regular file at the path; none when there is none.
  std::optional<FileIdentity> identity(const std::string& path) const;
  // Whether the file's last change is at least the grain of time old, so
  // that a later change cannot leave its times as they are. The grain is
  // 4 seconds (FAT keeps times of two); a folder whose files are all
  // written by this process, on a file system of fine times, may set 0.
  bool settled(const FileIdentity& identity) const;
  void set_change_grain(std::time_t seconds) { change_grain_ = seconds; }

  // The faults that opens and reads of this file system ask (nothing by default).
  void set_faults(FileFaults* faults) { faults_ = faults; }

 private:
  struct FolderLookup {
    std::optional<std::string> path;
    bool listed = false;  // the folder's listing answered, not a look at the file
  };
  FolderLookup find_in_folder(const std::string& folder, std::string_view leaf) const;
  std::optional<std::string> find_with_dos_forms(std::string_view name) const;

  std::string library_dir_;
  bool library_dir_is_current_ = false;
  std::time_t change_grain_ = 4;
  std::string user_dir_;
  FileFaults* faults_ = nullptr;
  // Each folder looked in, read once and again only after it changes.
  // Lookups may come from several threads at once (the library search
  // reads plain files on all cores): the listings are shared under a lock.
  // Shared by lookups in listings already checked under the hold alive;
  // held alone to read a folder, or to begin or end a hold.
  mutable std::shared_mutex listings_lock_;
  mutable std::unordered_map<std::string, FolderListing> listings_;
  mutable int holds_ = 0;             // ListingHolds alive
  mutable std::uint64_t hold_id_ = 0;  // names the outermost one alive; 0 for none
  mutable std::uint64_t holds_made_ = 0;
};

// The DOS 8.3 form of a file name's last component: at most 8 characters of
// the base and 3 of the extension, in capitals ("man1.ddb_packed" -> "MAN1.DDB").
std::string dos_short_name(std::string_view name);

}  // namespace lumo
