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

void write_whole(const fs::path& file, const std::function<void(std::ostream&)>& write) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) write(out);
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
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.first);
  write_files_atomically(dir, names, [&](std::size_t k, std::ostream& out) {
    out.write(reinterpret_cast<const char*>(files[k].second.data()), std::streamsize(files[k].second.size()));
  });
}

void write_files_atomically(const fs::path& dir, const std::vector<std::string>& files,
                            const std::function<void(std::size_t, std::ostream&)>& write) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw BuildError(dir.string() + ": cannot create folder: " + ec.message());
  std::vector<fs::path> temps;
  try {
    for (std::size_t k = 0; k < files.size(); ++k) {
      fs::create_directories((dir / files[k]).parent_path(), ec);
      temps.push_back(temp_name_for(dir / files[k]));
      write_whole(temps.back(), [&](std::ostream& out) { write(k, out); });
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      fs::rename(temps[i], dir / files[i], ec);
      if (ec) throw BuildError((dir / files[i]).string() + ": cannot rename: " + ec.message());
    }
  } catch (...) {
    for (const auto& t : temps) fs::remove(t, ec);
    throw;
  }
}

}  // namespace hdx
