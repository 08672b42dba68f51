/*
 * Builds a library from a folder of Markdown files: a document for each ordinary file, a menu for
 * each folder, an index of headings and a help text. The work goes in passes over one sorted map
 * of files. The first reads each file and its headings, the next settles document names, and only
 * then is text rendered, because a link may lead to a file that comes later. A folder's README has
 * no document of its own: it shares the menu's name and is rendered while the menus are written.
 * Rendering also adds up the counts that the closing summary prints.
 */
#include "import/markdown_import.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "import/folder_menus.h"
#include "import/imported_library.h"
#include "import/index_outline.h"
#include "import/linked_text.h"
#include "import/markdown_renderer.h"
#include "import/source_files.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

// The warning in run() spells this limit out as 16 MB; change both together.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr std::size_t kMaxWarnings = 20;  // of one kind; the counts line gives the rest

struct MarkdownImport {
  std::string folder;
  ImportOutput out;
};

// The extension is compared in lower case, so "NOTES.MD" counts too.
bool is_markdown(const std::string& path) {
  const std::string ext = lower_ascii(fs::path(path).extension().string());
  return ext == ".md" || ext == ".markdown";
}

// README.md (or, without one, index.md) is the folder's own text.
bool is_folder_text(const std::string& path, const std::set<std::string>& all) {
  const std::string name = lower_ascii(fs::path(path).filename().string());
  if (name == "readme.md" || name == "readme.markdown") return true;
  if (name != "index.md") return false;
  // The paths in `all` are relative to the imported folder, so a file at its top has an empty
  // parent and gets no slash in front.
  const std::string dir = parent_folder(path);
  for (const char* readme : {"README.md", "readme.md", "Readme.md"})
    if (all.count(dir.empty() ? readme : dir + "/" + readme)) return false;
  return true;
}

// "a%20b" becomes "a b". A "%" without two hex digits after it is copied as it stands, and the
// result is not decoded again: "%2520" gives "%20".
std::string percent_decoded(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

// Good for one run(), since the names, menus and counts build up in its members. The options are
// held by reference and must outlive the object.
class MarkdownLibrary {
 public:
  explicit MarkdownLibrary(const MarkdownImport& opt) : opt_(opt), root_(opt.folder) {}

  int run() {
    Volume& volume = lib_.add_volume("markdown");
    // The fixed documents claim their names before any file does.
    const std::string top = lib_.names().claim("Main");
    const std::string index_name = lib_.names().claim("Index");
    const std::string help = lib_.names().claim("Help");

    // Filled completely before the next loop, because is_folder_text looks in it for a README
    // beside an index.md.
    std::set<std::string> all;
    for (const auto& p : files_under(root_))
      if (is_markdown(p)) all.insert(p);
    for (const auto& p : all) {
      auto bytes = read_bytes(root_ / p, kMaxFileBytes);
      if (!bytes) {
        lib_.warn(p + ": cannot be read or is larger than 16 MB; passed over");
        // A file passed over never enters files_, so a link to it is reported as leading to a
        // missing file.
        continue;
      }
      File f{p, as_utf8(*bytes), {}, is_folder_text(p, all)};
      f.headings = markdown_headings(f.source);
      files_.emplace(p, std::move(f));
    }
    for (auto& [path, f] : files_) {
      // Only the folder is registered here; the README gets its document name once the menus have
      // theirs.
      if (f.folder_text) {
        menus_.add_folder(parent_folder(path));
        continue;
      }
      doc_of_[path] = lib_.names().claim(path);
      menus_.add_file({path, doc_of_[path], f.headings.empty() ? "" : f.headings.front().text});
    }
    // A folder given as "docs/" has an empty last component, so the name is taken from its parent
    // path, "docs".
    const std::string title =
        root_.filename().empty() ? root_.parent_path().filename().string() : root_.filename().string();
    menus_.name_folders(lib_.names(), top, title + "/");
    // A link to a README thus opens the menu of its folder.
    for (auto& [path, f] : files_)
      if (f.folder_text) doc_of_[path] = menus_.menu_of(parent_folder(path));

    std::size_t documents = 0, parts = 0;
    for (auto& [path, f] : files_) {
      if (f.folder_text) continue;
      LinkedText text;
      render(f, text);
      LinkedText::Shape shape{.name = doc_of_[path], .kind = Kind::Text};
      shape.header = {"[" + display_text(path, lib_.folds()) + "]", ""};
      shape.key_links = {ImportedLibrary::up_link(menus_.menu_of(parent_folder(path)))};
      const std::size_t n = text.write(volume, shape, lib_.names());
      if (n > 1) {
        lib_.warn(path + ": too many links or too long for one document; cut into " + std::to_string(n) + " parts");
        // Counts the files that were cut, not the pieces; the pieces go into `documents`.
        ++parts;
      }
      documents += n;
    }
    // The callback adds to a folder's menu the text of its README, and at the top also the link to
    // the index.
    documents += menus_.write(lib_, volume, [&](const std::string& folder, LinkedText& text) {
      for (auto& [path, f] : files_)
        if (f.folder_text && parent_folder(path) == folder) {
          text.add_line("");
          render(f, text);
        }
      if (folder.empty()) {
        text.add_line("");
        text.add_line("  " + text.mark(index_name) + " Index of every heading, by file (F7 searches it)");
      }
    });

    IndexOutline index(lib_.folds());
    for (auto& [path, f] : files_) {
      // The file's path is the entry at level 0, with its headings below it at their own levels.
      // Entries of a README lead to the folder's menu.
      index.add(0, path, doc_of_[path]);
      for (const auto& h : f.headings) index.add(h.level, h.text, doc_of_[path]);
    }
    Document index_doc = index.document(index_name, {"[Index of every heading, by file]"});
    index_doc.links = {ImportedLibrary::up_link(top)};
    volume.add_document(std::move(index_doc));
    lib_.add_help(volume, help,
                  {"Help for a library of Markdown documents", "",
                   "Every Markdown file of the folder " + title + "/ is a document, every folder a",
                   "menu of its files and subfolders, with its README as the menu's text. A link",
                   "to another file of the folder is a link mark before its text; an address",
                   "outside it is shown after the text. Index lists every heading by file.", "",
                   "  Tab, Enter, or a link's letters  follow a link",
                   "  Alt-U                            up: the menu of the file's folder",
                   "  Esc                              back to the last menu passed",
                   "  F6                               the previous document",
                   "  F7                               in Index: find headings; elsewhere: find text",
                   "  F1                               this help"});
    lib_.set_entry(top);
    const fs::path where = lib_.write(opt_.out);
    // Printed last, when rendering has finished all the counts. The 2 added to `documents` are the
    // index and the help, which it does not include.
    std::cout << "hdxbuild: imported " << files_.size() << " Markdown files in " << menus_.folders().size()
              << " folders to " << where.string() << ": " << documents + 2 << " documents, " << parts
              << " cut into parts, " << links_ << " links, " << addresses_ << " addresses shown, " << tables_
              << " tables, " << index.entries() << " index entries, " << broken_
              << " links to missing files or headings, " << lib_.fold_summary() << "\n";
    return 0;
  }

 private:
  // The source stays in memory because rendering has to wait until all names are known.
  struct File {
    std::string path;
    std::string source;
    std::vector<MarkdownHeading> headings;
    bool folder_text = false;
  };

  // Adds the renderer's counts to the totals, so rendering a file twice would count its links
  // twice.
  void render(const File& f, LinkedText& text) {
    MarkdownRenderer r(lib_.folds(), [&](const std::string& url) { return resolve(f, url); });
    r.render(f.source, text);
    links_ += r.links();
    addresses_ += r.addresses();
    tables_ += r.tables();
  }

  void broken(const std::string& message) {
    // The count goes on after the warnings stop: the 20th broken link still warns, the 21st is
    // only counted.
    if (broken_++ < kMaxWarnings) lib_.warn(message);
  }

  // Gives the document a link leads to, an empty string for the same document, or nothing when the
  // link leads to no document here. From "guide/intro.md", "../api/ref.md#open" splits into a path
  // and the anchor "open"; the path joined to "guide" normalizes to "api/ref.md", which is looked
  // up in files_.
  std::optional<std::string> resolve(const File& from, const std::string& url) {
    if (url.empty() || url.find("://") != std::string::npos || url.rfind("mailto:", 0) == 0 || url.rfind("//", 0) == 0)
      return std::nullopt;
    const auto hash = url.find('#');
    // Split at "#" first and decoded after, so a "%23" in a file name stays part of the path.
    const std::string path = percent_decoded(url.substr(0, hash));
    const std::string anchor = hash == std::string::npos ? "" : url.substr(hash + 1);
    const File* target = &from;
    std::string doc;
    if (!path.empty()) {
      // Works on the text alone, without following symbolic links on disk. The slashes at the end
      // go, since folders are looked up without them.
      std::string rel = (fs::path(parent_folder(from.path)) / path).lexically_normal().generic_string();
      while (!rel.empty() && rel.back() == '/') rel.pop_back();
      // A link to the top folder normalizes to ".", but its key is the empty string.
      if (rel == ".") rel.clear();
      if (rel.rfind("..", 0) == 0 || fs::path(path).is_absolute()) return std::nullopt;
      if (auto it = files_.find(rel); it != files_.end()) {
        target = &it->second;
        doc = doc_of_[rel];
      } else if (std::string menu = menus_.menu_of(rel); !menu.empty() || rel.empty()) {
        return rel.empty() ? menus_.menu_of("") : menu;
      } else {
        // Only a missing Markdown file counts as broken; a link to a picture or another kind of
        // file gives no warning.
        if (is_markdown(rel)) broken(from.path + ": link to a missing file " + url);
        return std::nullopt;
      }
    }
    if (!anchor.empty()) {
      bool found = false;
      for (const auto& h : target->headings) found = found || h.anchor == anchor;
      // Reported, but the link is kept and leads to the document as a whole.
      if (!found) broken(from.path + ": link to a missing heading " + url);
    }
    // Covers a bare "#anchor", where `doc` is still empty, and a link that names its own file.
    if (target == &from && (doc.empty() || doc == doc_of_[from.path])) return std::string();  // the same document
    return doc;
  }

  const MarkdownImport& opt_;
  fs::path root_;
  ImportedLibrary lib_{"markdown"};
  std::map<std::string, File> files_;
  // Document name by file path, complete before the first render; looking up an unknown path with
  // [] would add an empty name.
  std::map<std::string, std::string> doc_of_;
  FolderMenus menus_;
  std::size_t links_ = 0, addresses_ = 0, tables_ = 0, broken_ = 0;
};

}  // namespace

void add_markdown_import(CLI::App& import_cmd, ModuleCommands& commands) {
  // Shared because the parser writes into it after this function has returned; the command's
  // lambda keeps it alive until the run.
  auto opt = std::make_shared<MarkdownImport>();
  auto* cmd = import_cmd.add_subcommand("markdown", "Make a library of the Markdown files under a folder");
  cmd->add_option("folder", opt->folder, "The folder to import")->required()->check(CLI::ExistingDirectory);
  add_output_options(*cmd, opt->out, "markdown");
  commands.emplace_back(cmd, [opt] { return MarkdownLibrary(*opt).run(); });
}

}  // namespace hdx
