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
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_faults.h"

namespace lumo {

// A file open for reading in binary mode; closed when destroyed.
class InputFile {
 public:
  InputFile() = default;
  // Reads ask `faults` first when it is given.
  explicit InputFile(std::FILE* f, FileFaults* faults = nullptr) : file_(f), faults_(faults) {}

  bool is_open() const { return file_ != nullptr; }
  explicit operator bool() const { return is_open(); }

  // Reads up to dest.size() bytes; returns the count read (0 at the end or on error).
  std::size_t read(std::span<std::uint8_t> dest);
  // Whether the last read stopped on an error rather than at the end of the file.
  bool last_read_failed() const { return last_read_failed_; }
  // Positions from the start of the file; false when it fails.
  bool seek(std::int64_t offset);
  std::int64_t tell();
  // The size of the file, or -1 when it cannot be found.
  std::int64_t size();
  // Reads one line like fgets into dest (at most dest.size() - 1 characters and a NUL);
  // false at the end of the file or on a read error.
  bool read_line(std::span<char> dest);
  void close() { file_.reset(); }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  // False, with errno set, when the fault plan fails this read.
  bool read_allowed();

  std::unique_ptr<std::FILE, Closer> file_;
  FileFaults* faults_ = nullptr;
  bool last_read_failed_ = false;
};

class FileSystem {
 public:
  // The folder of the configuration file; relative names are also looked for there.
  void set_library_dir(std::string dir) { library_dir_ = std::move(dir); }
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

  // The faults that opens and reads of this file system ask (nothing by default).
  void set_faults(FileFaults* faults) { faults_ = faults; }

 private:
  std::string library_dir_;
  std::string user_dir_;
  FileFaults* faults_ = nullptr;
};

// The DOS 8.3 form of a file name's last component: at most 8 characters of
// the base and 3 of the extension, in capitals ("man1.ddb_packed" -> "MAN1.DDB").
std::string dos_short_name(std::string_view name);

}  // namespace lumo
