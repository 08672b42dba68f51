#include "fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace lumo::fuzz {

void run_reader(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ProcessExit&) {
  } catch (const KeysExhausted&) {
  }
}

const std::string& work_dir() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/lumo-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

std::string write_work_file(const std::string& name, std::string_view bytes) {
  const std::string path = work_dir() + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace lumo::fuzz
