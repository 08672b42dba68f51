#include "output_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "hdx/library.h"

namespace hdx {
namespace fs = std::filesystem;
namespace {

std::string temp_name_for(const fs::path& file) {
  return file.string() + ".hdxtmp" + std::to_string(::getpid());
}

void write_whole(const fs::path& file, std::span<const uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (out) out.flush();
  if (!out) throw BuildError(file.string() + ": cannot write: " + std::strerror(errno));
}

}  // namespace

std::vector<uint8_t> read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BuildError(file.string() + ": cannot open: " + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw BuildError(file.string() + ": cannot read");
  return bytes;
}

void replace_file(const fs::path& file, std::span<const uint8_t> bytes) {
  // The new file keeps the old one's permissions: a stamped program stays executable.
  std::error_code ec;
  const fs::perms perms = fs::status(file, ec).permissions();
  const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  write_files_atomically(dir, {{file.filename().string(), bytes}});
  if (!ec && perms != fs::perms::unknown) {
    fs::permissions(file, perms, fs::perm_options::replace, ec);
    if (ec) throw BuildError(file.string() + ": cannot keep its permissions: " + ec.message());
  }
}

void write_files_atomically(const fs::path& dir,
                            const std::vector<std::pair<std::string, std::span<const uint8_t>>>& files) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw BuildError(dir.string() + ": cannot create folder: " + ec.message());
  std::vector<fs::path> temps;
  try {
    for (const auto& [name, bytes] : files) {
      fs::create_directories((dir / name).parent_path(), ec);
      temps.push_back(temp_name_for(dir / name));
      write_whole(temps.back(), bytes);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      fs::rename(temps[i], dir / files[i].first, ec);
      if (ec) throw BuildError((dir / files[i].first).string() + ": cannot rename: " + ec.message());
    }
  } catch (...) {
    for (const auto& t : temps) fs::remove(t, ec);
    throw;
  }
}

}  // namespace hdx
