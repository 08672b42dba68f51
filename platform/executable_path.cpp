/*
 * Tries the folders of the list in order and stops at the first regular file this process may
 * execute.
 */
#include "platform/executable_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace lumo {

bool executable_on_path(std::string_view name, std::string_view path) {
  std::size_t start = 0;
  // With <= the empty entry after a final colon still counts: "a:" tries a, then the current
  // folder.
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string_view::npos) end = path.size();
    // An empty entry of PATH is the current folder.
    const std::string_view dir = end > start ? path.substr(start, end - start) : std::string_view(".");
    std::string file(dir);
    file.append("/").append(name);
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace lumo
