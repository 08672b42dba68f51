/*
 * Builds the paths of the reader's own folders and files from environment variables, and makes
 * folders on request. An empty string means "no location" and travels through: xdg_dir returns it,
 * library_state_path hands it on and make_state_dir refuses it. Building a path creates nothing on
 * disk.
 */
#include "platform/state_dirs.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lumo {

namespace {

// $variable/lumo, else $HOME/fallback/lumo. The XDG rules: a relative value
// is to be ignored.
std::string xdg_dir(const char* variable, const char* fallback) {
  if (const char* dir = std::getenv(variable); dir != nullptr && dir[0] == '/') return std::string(dir) + "/lumo";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    return std::string(home) + "/" + fallback + "/lumo";
  return {};
}

}  // namespace

std::string reader_state_dir() { return xdg_dir("XDG_STATE_HOME", ".local/state"); }

std::string reader_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }

bool make_state_dir(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  std::size_t at = 0;
  while (at != std::string::npos) {
    // Searching from at + 1 skips a leading slash, so "/a/b" makes "/a", then "/a/b" when npos
    // ends the loop.
    at = path.find('/', at + 1);
    partial = path.substr(0, at);
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir reports EEXIST for a plain file too, so only stat can tell that the path is a folder.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string real_path(const std::string& path) {
  std::error_code error;
  const auto resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

std::string library_state_path(const std::string& kind, const std::string& config_path) {
  const std::string dir = reader_state_dir();
  if (dir.empty() || config_path.empty()) return {};
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : real_path(config_path)) {
    // The cast stops a signed char above 0x7F from being sign-extended into the upper bits of the
    // hash.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(hash));
  return dir + "/" + kind + "-" + hex.data();
}

}  // namespace lumo
