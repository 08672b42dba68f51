/*
 * Builds a library from a folder in three stages: load every readable text file and claim its
 * document name, name the folder menus, then write files, menus, index and help. The stages cannot
 * be interleaved, since a file's up link needs the name of its folder's menu, and the menus need
 * each file's name and first words. A file that cannot be used is counted and passed over, and the
 * import goes on.
 */
#include "import/text_import.h"

#include <iostream>
#include <memory>

#include "import/folder_menus.h"
#include "import/imported_library.h"
#include "import/index_outline.h"
#include "import/line_wrapper.h"
#include "import/linked_text.h"
#include "import/source_files.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxFileBytes = 64u << 20;  // a larger file is passed over with a warning
constexpr std::size_t kDescription = 40;          // characters of a file's first line shown in its menu

struct TextImport {
  std::string folder;
  ImportOutput out;
};

// Ends a line at "\n", "\r", "\r\n" or a form feed, so "a\fb" gives "a", "" and "b". A final line
// end adds no empty line, and empty input gives no lines.
std::vector<std::string> split_lines(const std::string& utf8) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\n' || c == '\r' || c == '\f') {
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      lines.push_back(std::move(line));
      // A moved-from string has no specified contents, so it is cleared before the next line is
      // collected.
      line.clear();
      if (c == '\f') lines.emplace_back();  // a page break shows as an empty line
      continue;
    }
    line.push_back(c);
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Takes the first line that is not blank, without its indent. Counting decoded characters rather
// than bytes means the cut never splits one; the "..." appears only if something was left over, so
// a line of exactly 40 characters is shown whole.
std::string first_words(const std::vector<std::string>& lines) {
  for (const auto& l : lines) {
    const auto start = l.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    std::string s = expand_tabs(l.substr(start));
    std::size_t i = 0, n = 0;
    while (i < s.size() && n < kDescription) decode_utf8_at(s, i), ++n;
    return i < s.size() ? s.substr(0, i) + "..." : s;
  }
  return "";
}

int run_text_import(const TextImport& opt) {
  const fs::path root(opt.folder);
  ImportedLibrary lib("text");
  Volume& volume = lib.add_volume("text");
  const std::string top = lib.names().claim("Main");
  const std::string contents = lib.names().claim("Contents");
  const std::string help = lib.names().claim("Help");

  struct Loaded {
    std::string path, doc;
    std::vector<std::string> lines;
  };
  std::vector<Loaded> loaded;
  std::size_t skipped = 0;
  for (const auto& path : files_under(root)) {
    auto bytes = read_bytes(root / path, kMaxFileBytes);
    // The size test comes before the two bytes are looked at. The limit applies twice, to the
    // packed file in read_bytes and to the unpacked text here.
    if (bytes && bytes->size() > 2 && (*bytes)[0] == '\x1f' && (*bytes)[1] == '\x8b') {
      // Compressed with gzip, as the text files of a package's documentation often are.
      try {
        bytes = read_maybe_compressed(root / path, kMaxFileBytes);
      } catch (const BuildError&) {
        // Emptying the value sends a damaged or too large archive into the same warning as an
        // unreadable file.
        bytes.reset();
      }
    }
    if (!bytes) {
      lib.warn(path + ": cannot be read or is larger than 64 MB; passed over");
      ++skipped;
      continue;
    }
    // Files with a NUL byte near the start are counted but give no warning, as a folder may well
    // hold binary files.
    if (!looks_like_text(*bytes)) {
      ++skipped;
      continue;
    }
    loaded.push_back(Loaded{path, lib.names().claim(path), split_lines(as_utf8(*bytes))});
  }

  FolderMenus menus;
  for (const auto& f : loaded) menus.add_file({f.path, f.doc, first_words(f.lines)});
  // A folder given as "a/docs/" has an empty filename, so the name is taken from its parent path,
  // which is "a/docs" and gives "docs".
  const std::string title = root.filename().empty() ? root.parent_path().filename().string() : root.filename().string();
  menus.name_folders(lib.names(), top, title + "/");

  std::size_t documents = 0, parts = 0;
  for (const auto& f : loaded) {
    LinkedText text;
    for (const auto& l : f.lines)
      for (auto& w : wrap_line(display_text(expand_tabs(l), lib.folds()))) text.add_line(std::move(w));
    LinkedText::Shape shape{.name = f.doc, .kind = Kind::Text};
    shape.header = {"[" + display_text(f.path, lib.folds()) + "]", ""};
    shape.key_links = {ImportedLibrary::up_link(menus.menu_of(parent_folder(f.path)))};
    const std::size_t n = text.write(volume, shape, lib.names());
    if (n > 1) lib.warn(f.path + ": too long for one document; cut into " + std::to_string(n) + " parts");
    // `documents` counts the pieces and `parts` the files that were cut: a file in three pieces
    // adds 3 to the first and 1 to the second.
    documents += n;
    parts += n > 1 ? 1 : 0;
  }
  documents += menus.write(lib, volume, [&](const std::string& folder, LinkedText& text) {
    // Only the top menu, whose folder path is empty, gets the link to the list of contents.
    if (!folder.empty()) return;
    text.add_line("");
    text.add_line("  " + text.mark(contents) + " Contents: every file by folder (F7 searches it)");
  });

  IndexOutline index(lib.folds());
  for (const auto& folder : menus.folders()) {
    index.add(0, folder.empty() ? title + "/" : folder + "/", menus.menu_of(folder));
    for (const auto& file : menus.files_in(folder)) {
      // Cuts the folder and its slash from the path: for "a/b/c.txt" in "a/b" four characters go
      // and "c.txt" remains.
      const std::string name = file.path.substr(folder.empty() ? 0 : folder.size() + 1);
      index.add(1, name, file.doc);
    }
  }
  Document contents_doc = index.document(contents, {"[Contents: every file by folder]"});
  contents_doc.links = {ImportedLibrary::up_link(top)};
  volume.add_document(std::move(contents_doc));
  lib.add_help(
      volume, help,
      {"Help for a library of text files", "",
       "Every text file of the folder " + title + "/ is a document, and every folder a",
       "menu of its files and subfolders. The first menu is the top folder.", "",
       "  Enter, or a link's letters    open the file or folder under the cursor",
       "  Alt-U                         up: the menu of the file's folder",
       "  Esc                           back to the last menu passed",
       "  F6                            the previous document",
       "  F7                            in Contents: find files by name", "  F1                            this help"});
  lib.set_entry(top);
  const fs::path where = lib.write(opt.out);
  // The two added to the count are the contents and help documents, which neither the files nor
  // the menus include.
  std::cout << "hdxbuild: imported " << loaded.size() << " text files in " << menus.folders().size() << " folders to "
            << where.string() << ": " << documents + 2 << " documents, " << parts << " files cut into parts, "
            << skipped << " files passed over (not text), " << index.entries() << " index entries, "
            << lib.fold_summary() << "\n";
  return 0;
}

}  // namespace

void add_text_import(CLI::App& import_cmd, ModuleCommands& commands) {
  // Parsing fills these options after this function has returned, so they live on the heap and the
  // stored command shares ownership of them.
  auto opt = std::make_shared<TextImport>();
  auto* cmd = import_cmd.add_subcommand("text", "Make a library of the text files under a folder");
  cmd->add_option("folder", opt->folder, "The folder to import")->required()->check(CLI::ExistingDirectory);
  add_output_options(*cmd, opt->out, "text");
  commands.emplace_back(cmd, [opt] { return run_text_import(*opt); });
}

}  // namespace hdx
