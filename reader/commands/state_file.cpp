#include "reader/commands/state_file.h"

#include <array>
#include <cstdio>
#include <span>

#include "platform/state_dirs.h"

namespace lumo {

namespace {

constexpr std::int64_t kLongestStateFile = 1 << 20;

}  // namespace

std::string StateFile::library_key() const { return real_path(library_.config_path()); }

std::string StateFile::path() const { return library_state_path(kind_, library_.config_path()); }

std::optional<std::string> StateFile::read() const {
  const std::string at = path();
  if (at.empty()) return std::nullopt;
  InputFile file = pc_.files().open_read(at);
  if (!file) return std::nullopt;
  const std::int64_t size = file.size();
  // A file too long to be ours, or one that cannot be read, is as damaged
  // as one whose text is wrong.
  if (size < 0 || size > kLongestStateFile) return std::string();
  std::string text(static_cast<std::size_t>(size), '\0');
  const std::size_t got = file.read(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  if (got != text.size() || file.last_read_failed()) return std::string();
  return text;
}

bool StateFile::write(std::string_view text) const {
  const std::string at = path();
  if (at.empty()) return false;
  // The same text again (a run that ended where the last one did) is not
  // written: replacing the file costs two flushes to the disk at every exit.
  if (const std::optional<std::string> now = read(); now && *now == text) return true;
  return make_state_dir(reader_state_dir()) &&
         pc_.write_whole(at, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                           text.size())) == ReplaceResult::written;
}

}  // namespace lumo
