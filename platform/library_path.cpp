/*
 * Turns a library name into the configuration file it stands for, by trying a fixed order of
 * folders built from environment settings and the installed folder. folders_for builds that order,
 * and both find and not_found_note walk it, so a lookup and its error text agree. list scans the
 * same places, after the current folder, instead of asking for one name. Settings are read through
 * the environment function on each call, not cached. An empty string stands for a folder that
 * cannot be determined.
 */
#include "platform/library_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/ascii.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace lumo {

namespace {

// Keeps an unset variable (nothing) apart from one set to empty text, and copies the value because
// getenv's pointer may not outlive a change to the environment.
std::optional<std::string> process_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// The installation's share/lumo: the program lives in PREFIX/bin.
std::string installed_library_folder() {
  std::error_code ec;
  // The link gives the running program's path, so /opt/lumo/bin/lumo leads to
  // /opt/lumo/share/lumo. When it cannot be read, the empty result drops this place from the
  // search.
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return "";
  return (program.parent_path().parent_path() / "share" / "lumo").string();
}

// Empty parts are dropped: ":/a::/b" gives "/a" and "/b", and an empty list gives nothing.
std::vector<std::string> split_colons(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    // With no colon left, find returns npos and min turns that into the list's end, so the last
    // part is still taken and the next start ends the loop.
    const std::size_t colon = std::min(list.find(':', start), list.size());
    if (colon > start) parts.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  return parts;
}

// An absolute XDG setting, or nothing (unset, empty or relative are ignored).
std::optional<std::string> absolute_setting(const LibraryPath::Environment& env, const std::string& name) {
  auto value = env(name);
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return value;
}

// Whether the file opens with the "Config" keyword line (blank lines and
// leading blanks before it), so that print.cfg and the like are not listed.
bool looks_like_config(const std::string& path) {
  InputFile file = FileSystem().open_read(path);
  std::array<std::uint8_t, 512> head{};
  const std::size_t n = file ? file.read(head) : 0;
  std::size_t at = 0;
  while (at < n && (head[at] == ' ' || head[at] == '\r' || head[at] == '\n')) ++at;
  constexpr std::string_view kKeyword = "config";
  // `at` cannot exceed n, so the subtraction does not wrap; a file that did not open has n = 0 and
  // ends here.
  if (n - at < kKeyword.size()) return false;
  return ascii_iequal(std::string_view(reinterpret_cast<const char*>(head.data()) + at, kKeyword.size()), kKeyword);
}

// The configuration file of `name` in `folder`: NAME.cfg, else NAME, found
// as the reader finds every file (any letter case, the DOS short form).
std::optional<std::string> config_in(const std::string& folder, const std::string& name) {
  const FileSystem files;
  if (auto found = files.resolve(folder + "/" + name + ".cfg")) return found;
  return files.resolve(folder + "/" + name);
}

bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The libraries of a folder that holds configuration files side by side.
void list_flat(const std::string& folder, std::vector<ListedLibrary>& out) {
  std::error_code ec;
  std::vector<ListedLibrary> found;
  // A folder that is missing or cannot be opened gives an end iterator, so it adds nothing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string leaf = entry.path().filename().string();
    if (leaf.size() <= 4 || !ascii_iequal(std::string_view(leaf).substr(leaf.size() - 4), ".cfg")) continue;
    if (!entry.is_regular_file(ec) || !looks_like_config(entry.path().string())) continue;
    found.push_back({leaf.substr(0, leaf.size() - 4), folder});
  }
  // Directory order is unspecified, so each folder's finds are sorted on their own, which keeps
  // the folders themselves in search order in `out`.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  out.insert(out.end(), found.begin(), found.end());
}

// The libraries under a lumo/ folder of the XDG data folders: one folder each.
void list_nested(const std::string& lumo_folder, std::vector<ListedLibrary>& out) {
  std::error_code ec;
  std::vector<ListedLibrary> found;
  for (const auto& entry : fs::directory_iterator(lumo_folder, ec)) {
    if (!is_folder(entry.path())) continue;
    const std::string name = entry.path().filename().string();
    // The configuration file must carry its folder's name: lumo/guide/ counts only with guide.cfg
    // or guide in it.
    const auto config = config_in(entry.path().string(), name);
    if (config && looks_like_config(*config)) found.push_back({name, entry.path().string()});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

LibraryPath::LibraryPath() : LibraryPath(process_environment, installed_library_folder()) {}

LibraryPath::LibraryPath(Environment environment, std::string installed_folder)
    : environment_(std::move(environment)), installed_folder_(std::move(installed_folder)) {}

// The name is joined into paths, where "/", "." or ".." would point somewhere other than a
// library's own folder and a NUL would cut the path short in system calls.
bool LibraryPath::searchable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string LibraryPath::home() const { return environment_("HOME").value_or(""); }

std::string LibraryPath::data_home() const {
  if (auto set = absolute_setting(environment_, "XDG_DATA_HOME")) return *set;
  const std::string h = home();
  return h.empty() ? "" : h + "/.local/share";
}

std::string LibraryPath::config_home() const {
  if (auto set = absolute_setting(environment_, "XDG_CONFIG_HOME")) return *set;
  const std::string h = home();
  return h.empty() ? "" : h + "/.config";
}

std::vector<std::string> LibraryPath::data_dirs() const {
  const std::string list = environment_("XDG_DATA_DIRS").value_or("");
  std::vector<std::string> dirs;
  // The default stands in only for an unset or empty list; one that holds nothing but relative
  // folders gives no folders.
  for (std::string dir : split_colons(list.empty() ? "/usr/local/share:/usr/share" : list)) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // split_colons leaves no empty part and the trimming keeps one character, so front() has
    // something to read and "/" stays "/".
    if (dir.front() == '/') dirs.push_back(dir);
  }
  return dirs;
}

bool LibraryPath::make_folder(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories returns false for a folder that already exists, so the answer comes from
  // looking afterwards.
  return is_folder(folder);
}

std::vector<std::string> LibraryPath::folders_for(const std::string& name) const {
  std::vector<std::string> folders;
  if (!searchable(name)) return folders;
  // These folders are searched directly, relative ones too, while the XDG folders get lumo/NAME
  // added: "guide" under /usr/share is looked for in /usr/share/lumo/guide.
  for (const std::string& folder : split_colons(environment_("LUMO_PATH").value_or(""))) folders.push_back(folder);
  if (const std::string data = data_home(); !data.empty()) folders.push_back(data + "/lumo/" + name);
  for (const std::string& dir : data_dirs()) folders.push_back(dir + "/lumo/" + name);
  if (!installed_folder_.empty()) folders.push_back(installed_folder_);
  return folders;
}

std::optional<FoundLibrary> LibraryPath::find(const std::string& name) const {
  for (const std::string& folder : folders_for(name)) {
    if (auto config = config_in(folder, name)) return FoundLibrary{*config, folder, user_folder(name)};
  }
  return std::nullopt;
}

std::vector<ListedLibrary> LibraryPath::list() const {
  // Duplicates stay: a name found in two places is listed twice, and the earlier entry comes from
  // the place searched first.
  std::vector<ListedLibrary> out;
  list_flat(current_folder(), out);
  for (const std::string& folder : split_colons(environment_("LUMO_PATH").value_or(""))) list_flat(folder, out);
  if (const std::string data = data_home(); !data.empty()) list_nested(data + "/lumo", out);
  for (const std::string& dir : data_dirs()) list_nested(dir + "/lumo", out);
  if (!installed_folder_.empty()) list_flat(installed_folder_, out);
  return out;
}

std::string LibraryPath::not_found_note(const std::string& name) const {
  std::string places = current_folder();
  for (const std::string& folder : folders_for(name)) places += ", " + folder;
  return "lumo: no library \"" + name + "\": looked for " + name + ".cfg and " + name + " in " + places + "\n";
}

std::string LibraryPath::user_folder(const std::string& name) const {
  const std::string config = config_home();
  return config.empty() ? "" : config + "/lumo/" + name;
}

std::string LibraryPath::current_folder() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ec ? "." : here.string();
}

bool names_library_file(const std::string& argument) {
  const auto regular = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  // c_str() ends at the first NUL, so a name holding one would be checked as a shorter name. stat
  // follows symlinks, so a link to a regular file counts, but a folder does not.
  return argument.find('\0') == std::string::npos && (regular(argument) || regular(argument + ".cfg"));
}

}  // namespace lumo
