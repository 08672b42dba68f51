// The configuration file: keyword lines, letter case ignored in keywords.
//
//   Config
//   entry <name>
//   [keydefs / <number> <word> ... / endkeydefs]
//   { domain <name>
//     entry <name>
//     [keydefs ... endkeydefs]
//     { volumes / <number> <word> ... / endvolumes }
//     enddomain }
//   endconfig
//
// Lines are read in pieces of at most 127 characters; empty and blank lines
// do not count. A keyword needs nothing after it, so the rest of its line is a
// comment. A word is taken up to a blank, or between double quotes.

#include <filesystem>

#include "reader/library/library.h"
#include "reader/reader.h"
#include "reader/service/text_helpers.h"

namespace lumo {

namespace {

// "**" and the entry name make the first document name, built in 64 characters.
constexpr std::size_t kMaxEntryName = 61;
// The base name and ".cfg" are built in 64 characters.
constexpr std::size_t kMaxBaseName = 59;

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

class ConfigParser {
 public:
  ConfigParser(Reader& r, InputFile& file) : r_(r), file_(file) {}

  // The next line that is not empty once its line ends and trailing blanks are cut.
  void next_line() {
    for (;;) {
      auto line = Service::read_trimmed_line(file_);
      if (!line) r_.service.fatal_error("vudisk", 101, "Invalid configuration file.");
      if (!line->empty()) {
        line_ = std::move(*line);
        pos_ = 0;
        return;
      }
    }
  }

  bool keyword(std::string_view word) {
    std::size_t p = pos_ + skip_blanks(rest());
    for (char c : word) {
      if (p >= line_.size() || fold(line_[p]) != fold(c)) return false;
      ++p;
    }
    pos_ = p;
    return true;
  }

  void require(std::string_view word) {
    if (!keyword(word)) r_.service.fatal_error("vudisk", 147, "Invalid configuration file.");
  }

  std::string word() {
    pos_ += skip_blanks(rest());
    char stop = ' ';
    if (pos_ < line_.size() && line_[pos_] == '"') {
      stop = '"';
      ++pos_;
    }
    const std::size_t end = std::min(line_.find(stop, pos_), line_.size());
    std::string text = r_.service.xstrdup(std::string_view(line_).substr(pos_, end - pos_));
    pos_ = end < line_.size() ? end + 1 : end;
    return text;
  }

  std::uint16_t number() {
    pos_ += skip_blanks(rest());
    std::uint16_t value = 0;
    while (pos_ < line_.size() && line_[pos_] >= '0' && line_[pos_] <= '9') {
      value = static_cast<std::uint16_t>(value * 10 + (line_[pos_] - '0'));
      ++pos_;
    }
    return value;
  }

  // "keydefs" on the current line starts a block of key definitions, put at
  // the front of `keys`; the line after "endkeydefs" becomes current.
  void key_block(std::vector<KeyDef>& keys) {
    if (!keyword("keydefs")) return;
    for (;;) {
      next_line();
      if (keyword("endkeydefs")) break;
      KeyDef def;
      def.key = number();
      def.doc = word();
      keys.insert(keys.begin(), std::move(def));
    }
    next_line();
  }

 private:
  std::string_view rest() const { return std::string_view(line_).substr(pos_); }

  Reader& r_;
  InputFile& file_;
  std::string line_;
  std::size_t pos_ = 0;
};

}  // namespace

void Library::read_config(const std::string& base_name) {
  // A base name that does not fit the name buffer is refused, not cut into
  // the name of some other file.
  if (base_name.size() > kMaxBaseName) r_.service.fatal_error("vudisk", 147, "Invalid configuration file.");

  FileSystem& files = r_.pc.files();
  auto path = files.resolve(base_name + ".cfg");
  InputFile file;
  if (path) file = files.open_read(*path);
  if (!file) {
    path = files.resolve(base_name);
    if (path) file = files.open_read(*path);
  }
  if (!file) r_.service.fatal_error("vudisk", 92, "Missing configuration file.");
  // Relative volume names are also found beside the configuration file.
  files.set_library_dir(std::filesystem::absolute(std::filesystem::path(*path)).parent_path().string());

  config_ = LibraryConfig{};
  install_builtin_records();

  ConfigParser in(r_, file);
  in.next_line();
  in.require("Config");
  in.next_line();
  in.require("entry");
  config_.entry = in.word();
  if (config_.entry.size() > kMaxEntryName) r_.service.fatal_error("vudisk", 147, "Invalid configuration file.");
  in.next_line();
  in.key_block(config_.keys);

  while (!in.keyword("endconfig")) {
    in.require("domain");
    Domain& domain = config_.domains.emplace_front();
    domain.name = in.word();
    in.next_line();
    in.require("entry");
    domain.entry = in.word();
    in.next_line();
    in.key_block(domain.keys);

    while (!in.keyword("enddomain")) {
      in.require("volumes");
      for (;;) {
        in.next_line();
        if (in.keyword("endvolumes")) break;
        Volume& volume = config_.volumes.emplace_front();
        volume.number = in.number();
        volume.name = in.word();
        volume.thisdomain = &domain;
        domain.lastvol.insert(domain.lastvol.begin(), &volume);
      }
      in.next_line();
    }
    in.next_line();
  }
}

}  // namespace lumo
