// A stand-in for the spooler's `lp`: a small shell script in a temporary
// folder put first on PATH while the object lives. It records its arguments
// in "args" and runs the body given, with $RECORD naming the folder where
// it may keep what it receives ("received").
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumo::print_test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary folder, removed with its contents; entered while it lives when `enter` is set.
class TempFolder {
 public:
  explicit TempFolder(bool enter = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-print-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    if (enter) {
      previous_ = std::filesystem::current_path();
      std::filesystem::current_path(path_);
    }
  }
  ~TempFolder() {
    std::error_code ec;
    if (!previous_.empty()) std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path write(const std::string& name, std::string_view bytes) const {
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

class StandInSpooler {
 public:
  // No body: PATH names only an empty folder, so there is no spooler at all.
  explicit StandInSpooler(const std::optional<std::string>& body) {
    const char* old = std::getenv("PATH");
    old_path_ = old ? old : "";
    const auto bin = dir_.path() / "bin";
    std::filesystem::create_directories(bin);
    if (body) {
      const auto script = dir_.write("bin/lp", "#!/bin/sh\nRECORD='" + dir_.path().string() +
                                                   "'\nprintf '%s\\n' \"$*\" > \"$RECORD/args\"\n" + *body);
      chmod(script.c_str(), 0755);
      setenv("PATH", (bin.string() + ":" + old_path_).c_str(), 1);
    } else {
      setenv("PATH", bin.c_str(), 1);
    }
  }
  ~StandInSpooler() { setenv("PATH", old_path_.c_str(), 1); }
  StandInSpooler(const StandInSpooler&) = delete;
  StandInSpooler& operator=(const StandInSpooler&) = delete;

  std::string received() const { return read_file(dir_.path() / "received"); }
  std::string args() const { return read_file(dir_.path() / "args"); }
  bool ran() const { return std::filesystem::exists(dir_.path() / "args"); }

 private:
  TempFolder dir_;
  std::string old_path_;
};

}  // namespace lumo::print_test
