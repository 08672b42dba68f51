/*
 * Imports Info manuals as a library in which each node becomes a document and references become
 * links. Manuals are loaded first, then document names are claimed for all their nodes, and only
 * then is text written, because a link may lead to a node that comes later or sits in another
 * manual. The directory menu is written before the nodes and the combined index after them, since
 * each depends on state the other steps set. References are looked up through one function, which
 * yields nothing for a target that was not imported.
 */
#include "import/info_import.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "import/imported_library.h"
#include "import/index_outline.h"
#include "import/info_file.h"
#include "import/info_node_text.h"
#include "import/linked_text.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultDir = "/usr/share/info/dir";
constexpr std::size_t kNavName = 20;  // characters of a node name on the navigation line when it is crowded

// The keys of an Info node's neighbours: unbound in the reader, and a letter
// key would take the typed labels of the node's links away.
constexpr const char* kNextKey = "Alt-N";
constexpr const char* kPrevKey = "Alt-P";
constexpr const char* kUpKey = "Alt-U";

struct InfoImport {
  std::vector<std::string> inputs;
  std::string dir_file;
  ImportOutput out;
};

// Counts characters and not bytes, so a UTF-8 sequence is not split. The dots come on top of `n`,
// and npos leaves the text whole.
std::string cut(const std::string& s, std::size_t n) {
  std::size_t i = 0, k = 0;
  while (i < s.size() && k < n) decode_utf8_at(s, i), ++k;
  return i < s.size() ? s.substr(0, i) + "..." : s;
}

// Carries one import from input files to written library; run is meant to be called once, as its
// maps and counters are not reset. It keeps a reference to the options, which must outlive it.
class InfoLibrary {
 public:
  explicit InfoLibrary(const InfoImport& opt) : opt_(opt) {}

  int run() {
    std::vector<fs::path> files;
    fs::path dir_file = opt_.dir_file;
    // With no inputs the folder of the dir file is searched, so --dir alone selects both the menu
    // and the manuals.
    if (opt_.inputs.empty()) {
      if (dir_file.empty()) dir_file = kDefaultDir;
      collect_folder(dir_file.parent_path(), files);
    }
    for (const auto& in : opt_.inputs) {
      std::error_code ec;
      if (fs::is_directory(in, ec)) {
        collect_folder(in, files);
        // The first input folder that holds a "dir" provides the menu, unless --dir has named one.
        if (dir_file.empty() && fs::exists(fs::path(in) / "dir", ec)) dir_file = fs::path(in) / "dir";
      } else {
        files.push_back(in);
      }
    }
    for (const auto& f : files) load(f);
    if (manuals_.empty()) throw BuildError("no Info manual could be read");

    Volume& main = lib_.add_volume("dir");
    // These three names are claimed ahead of the nodes, so that node names have to give way to
    // them.
    const std::string dir_doc = lib_.names().claim("dir");
    all_indexes_ = lib_.names().claim("Index");
    const std::string help = lib_.names().claim("Help");
    for (auto& [name, m] : manuals_)
      for (const auto& node : m.nodes) {
        const std::string doc = lib_.names().claim(name + ":" + node.name);
        docs_[name].exact.emplace(collapse_blanks(node.name), doc);
        // Nodes that differ only in letter case share a folded key, and emplace keeps the first.
        // The exact map is asked first, so the others are still found by their proper spelling.
        docs_[name].folded.emplace(lower_ascii(collapse_blanks(node.name)), doc);
      }

    // Has to come before the nodes: it sets dir_doc_, the target of an Up field that says "(dir)".
    write_dir(main, dir_doc, dir_file);
    for (auto& [name, m] : manuals_) {
      Volume& v = lib_.add_volume(name);
      for (const auto& node : m.nodes) write_node(v, m, node);
    }
    // Has to come after the nodes, because write_node gathers the entries listed here.
    write_all_indexes(main);
    lib_.add_help(main, help, help_lines());
    lib_.set_entry(dir_doc);
    const fs::path where = lib_.write(opt_.out);
    // The added 1 is the help page, which documents_ does not count.
    std::cout << "hdxbuild: imported " << manuals_.size() << " Info manuals (" << parts_read_ << " files) to "
              << where.string() << ": " << nodes_ << " nodes, " << documents_ + 1 << " documents, " << text_.entries
              << " menu and index entries, " << text_.references << " cross references, " << text_.unresolved
              << " references to nodes not imported, " << indexes_ << " index nodes, " << split_
              << " nodes cut into parts, " << skipped_ << " files passed over, " << lib_.fold_summary() << "\n";
    return 0;
  }

 private:
  // Maps node names with their blanks collapsed to document names; the keys of `folded` are in
  // small letters as well. Lookups must collapse blanks the same way.
  struct Docs {
    std::map<std::string, std::string> exact, folded;
  };

  // Looks at the folder itself and not at its subfolders. A folder that cannot be read adds no
  // files and raises no error.
  void collect_folder(const fs::path& folder, std::vector<fs::path>& files) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && is_info_manual_file(it->path())) found.push_back(it->path());
    // Directory order is not defined, and load keeps the first manual of a name. Sorting makes
    // that choice repeatable: find.info comes before find.info.gz and wins.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }

  void load(const fs::path& file) {
    // An unreadable manual costs a warning and is counted as skipped, so the others are still
    // imported.
    try {
      InfoManual m = read_info_manual(file);
      // The name "dir" is reserved, because resolve sends it to the directory menu.
      if (m.name == "dir" || manuals_.count(m.name)) {
        lib_.warn(file.string() + ": a second manual named " + m.name + "; passed over");
        ++skipped_;
        return;
      }
      parts_read_ += m.parts;
      const std::string name = m.name;
      manuals_.emplace(name, std::move(m));
    } catch (const BuildError& e) {
      lib_.warn(std::string(e.what()) + "; passed over");
      ++skipped_;
    }
  }

  // The document of "(file)node" or "node" (in `manual`), if imported.
  std::optional<std::string> resolve(const std::string& ref, const std::string& manual) {
    // Without a "(file)" in front, the reference stays in `manual`. "(find.info.gz)Intro" gives
    // the manual find and the node Intro, while "(find)" alone gives its Top.
    std::string m = manual, node = collapse_blanks(ref);
    if (!node.empty() && node[0] == '(') {
      const auto close = node.find(')');
      if (close == std::string::npos) return std::nullopt;
      m = info_manual_name(fs::path(node.substr(1, close - 1)));
      node = collapse_blanks(node.substr(close + 1));
    }
    if (node.empty()) node = "Top";
    // Any node name is accepted with "dir", since the directory is a single document.
    if (m == "dir") return dir_doc_;
    auto mi = manuals_.find(m);
    auto di = docs_.find(m);
    if (mi == manuals_.end() || di == docs_.end()) return std::nullopt;
    // A node's own name goes before an anchor spelled the same. An anchor is replaced by the node
    // that holds it, so the link leads to the start of that node.
    if (auto it = mi->second.anchors.find(node); it != mi->second.anchors.end() && !di->second.exact.count(node))
      node = collapse_blanks(it->second);
    if (auto it = di->second.exact.find(node); it != di->second.exact.end()) return it->second;
    if (auto it = di->second.folded.find(lower_ascii(node)); it != di->second.folded.end()) return it->second;
    return std::nullopt;
  }

  // Neighbours that were not imported get no key. The navigation line applies the same test, so
  // the keys it shows are the keys that work.
  std::vector<Link> key_links(const InfoNode& node, const std::string& manual) {
    std::vector<Link> links;
    const std::pair<const char*, const std::string*> keys[] = {
        {kNextKey, &node.next}, {kPrevKey, &node.prev}, {kUpKey, &node.up}};
    for (const auto& [key, ref] : keys)
      if (!ref->empty())
        if (auto doc = resolve(*ref, manual))
          links.push_back(Link{.label = Label::key(key_code(key)), .target = Target(*doc)});
    return links;
  }

  // "[Alt-N] Next: Intro  [Alt-U] Up: Top": the neighbours the node links to.
  std::string navigation(const InfoNode& node, const std::string& manual, std::size_t names) {
    std::string line;
    const std::tuple<const char*, const char*, const std::string*> keys[] = {
        {kNextKey, "Next", &node.next}, {kPrevKey, "Prev", &node.prev}, {kUpKey, "Up", &node.up}};
    for (const auto& [key, what, ref] : keys) {
      if (ref->empty() || !resolve(*ref, manual)) continue;
      if (!line.empty()) line += "  ";
      // The name is cut while still plain UTF-8; cutting after display_text could split a markup
      // escape.
      line += std::string("[") + key + "] " + what + ": " + display_text(cut(*ref, names), lib_.folds());
    }
    return line;
  }

  void write_node(Volume& v, const InfoManual& m, const InfoNode& node) {
    ++nodes_;
    // Uses the name claimed in run; the key must be collapsed just as it was there.
    const std::string doc = docs_[m.name].exact[collapse_blanks(node.name)];
    InfoNodeText text(lib_.folds(), [&](const std::string& ref) { return resolve(ref, m.name); });
    // The markers are stripped from a copy, so the loaded manual keeps its text as read.
    std::string body = node.text;
    const bool index = InfoNodeText::strip_markers(body);
    std::vector<std::string> header{"[" + display_text("(" + m.name + ")" + node.name, lib_.folds()) + "]"};
    std::string nav = navigation(node, m.name, std::string::npos);
    // The line is first built with full names, and built again with names of at most kNavName
    // characters plus dots only when it is wider than 78.
    if (shown_width(nav) > 78) nav = navigation(node, m.name, kNavName);
    if (!nav.empty()) header.push_back(nav);
    header.push_back("");
    const auto keys = key_links(node, m.name);
    // An index node becomes an outline that F7 can filter; other nodes become linked text, as a
    // menu when they have one.
    if (index) {
      std::vector<std::string> intro;
      std::vector<InfoNodeText::IndexEntry> entries;
      text.render_index(body, intro, entries);
      IndexOutline outline(lib_.folds());
      for (const auto& e : entries) outline.add(0, e.text, e.target);
      // Kept under the manual's name for the combined index, which is written once the nodes are
      // done.
      auto& all = entries_of_[m.name];
      all.insert(all.end(), entries.begin(), entries.end());
      Document d = outline.document(doc, header, intro);
      d.links = keys;
      v.add_document(std::move(d));
      ++indexes_;
      ++documents_;
    } else {
      LinkedText lines;
      text.render(body, lines);
      LinkedText::Shape shape{.name = doc,
                              .kind = InfoNodeText::has_menu(body) ? Kind::Menu : Kind::Text,
                              .header = header,
                              .key_links = keys};
      // Returns how many documents the node took: more than one when its links had to be spread
      // over several.
      const std::size_t n = lines.write(v, shape, lib_.names());
      documents_ += n;
      if (n > 1) {
        lib_.warn("(" + m.name + ")" + node.name + ": more links than one document holds; cut into " +
                  std::to_string(n) + " parts");
        ++split_;
      }
    }
    tally(text);
  }

  // The renderer is made anew for each text, so its counts must be added up before it goes away.
  void tally(const InfoNodeText& t) {
    text_.entries += t.menu_entries();
    text_.references += t.references();
    text_.unresolved += t.unresolved();
  }

  // Builds the entry menu as Info markup and renders it like a node: the dir file's menu, then
  // manuals it does not name, then the index nodes. Without a readable dir file the body starts
  // empty, and the imported manuals make up the menu.
  void write_dir(Volume& v, const std::string& doc, const fs::path& dir_file) {
    dir_doc_ = doc;
    std::string body;
    if (!dir_file.empty()) {
      try {
        InfoManual dir = read_info_manual(dir_file);
        // There is a first node here, because read_info_manual throws when it finds none.
        body = dir.nodes.front().text;
      } catch (const BuildError& e) {
        lib_.warn(std::string(e.what()) + "; the menu lists the manuals instead");
      }
    }
    // Takes whatever stands in parentheses as a manual's name, so "(find)Top" and "(find.info)"
    // both mark find as listed. The search covers the whole body, before its introduction is cut
    // away.
    std::set<std::string> listed;
    for (std::size_t at = 0; (at = body.find('(', at)) != std::string::npos; ++at) {
      const auto close = body.find(')', at);
      if (close != std::string::npos) listed.insert(info_manual_name(fs::path(body.substr(at + 1, close - at - 1))));
    }
    // The dir file's own introduction speaks of another reader's keys: the
    // menu alone is kept, under an introduction of this library's own.
    const auto menu = body.find("* Menu:");
    // Without a menu in the dir file a bare "* Menu:" line is put in, so that the entries added
    // below belong to one.
    body =
        "  The Info manuals of this machine. Type a link's letters, or move to it with\n"
        "  Tab and press Enter; F1 tells more.\n\n" +
        (menu == std::string::npos ? std::string("* Menu:\n") : body.substr(menu));
    std::string others;
    for (const auto& [name, m] : manuals_)
      if (!listed.count(name)) others += "* " + name + ": (" + name + ").\n";
    // The heading is needed only to set these entries apart from those of the dir file.
    if (!others.empty()) body += (listed.empty() ? "\n" : "\nOther manuals\n") + others;
    // Every index of every manual, for F7 in the index of the manual at hand.
    std::string indexes;
    // The marker begins with a zero byte, so its length of 8 is given outright; taken as a plain C
    // string it would be empty and match everywhere. The search needs node text whose markers are
    // still in place.
    for (const auto& [name, m] : manuals_)
      for (const auto& node : m.nodes)
        if (node.text.find(std::string_view("\0\b[index", 8)) != std::string::npos)
          indexes += "* (" + name + ") " + node.name + ": (" + name + ")" + node.name + ".\n";
    if (!indexes.empty()) body += "\nIndexes\n" + indexes;
    // With "dir" as the manual at hand, a reference without a "(file)" leads back to this menu.
    InfoNodeText text(lib_.folds(), [&](const std::string& ref) { return resolve(ref, "dir"); });
    InfoNodeText::strip_markers(body);
    LinkedText lines;
    // The link can be made before its document exists, because the name is already claimed and
    // write_all_indexes writes the document even when there are no entries.
    lines.add_line("  " + lines.mark(all_indexes_) + " Index: every index entry of every manual (F7 searches it)");
    lines.add_line("");
    text.render(body, lines);
    LinkedText::Shape shape{.name = doc, .kind = Kind::Menu, .header = {"[Info: the directory of manuals]", ""}};
    documents_ += lines.write(v, shape, lib_.names());
    tally(text);
  }

  // One index of all: each manual at level 0, its index entries below it.
  void write_all_indexes(Volume& v) {
    IndexOutline outline(lib_.folds());
    for (const auto& [name, entries] : entries_of_) {
      // A manual without a Top node gives no target here and becomes a heading that leads nowhere.
      outline.add(0, "(" + name + ")", resolve("(" + name + ")Top", name));
      for (const auto& e : entries) outline.add(1, e.text, e.target);
    }
    Document d = outline.document(all_indexes_, {"[Index: every index entry of every manual]"});
    // The combined index has no Info node behind it, so its way up to the directory is set by
    // hand.
    d.links = {ImportedLibrary::up_link(dir_doc_)};
    v.add_document(std::move(d));
    ++documents_;
  }

  // The key names come from the constants that also make the links, so a changed key changes the
  // help; a name of another length would shift the columns.
  std::vector<std::string> help_lines() const {
    return {"Help for the Info manuals",
            "",
            "Every node of an Info manual is a document, shown under its Info name",
            "(manual)node. Menus and cross references are link marks; the directory of",
            "manuals is the first menu.",
            "",
            "  Tab, Enter, or a link's letters   follow a menu entry or cross reference",
            std::string("  ") + kNextKey + "                             the next node (Info's Next)",
            std::string("  ") + kPrevKey + "                             the previous node (Info's Prev)",
            std::string("  ") + kUpKey + "                             the node above (Info's Up)",
            "  Esc                               back to the last menu passed",
            "  F6                                the previous document",
            "  F7                                in an index node or Index: find entries;",
            "                                    elsewhere: find text in the node",
            "  F1                                this help"};
  }

  struct Totals {
    std::size_t entries = 0, references = 0, unresolved = 0;
  };

  const InfoImport& opt_;
  ImportedLibrary lib_{"info"};
  // Ordered by name, which also sets the order of the volumes and of the manuals added to the
  // directory menu.
  std::map<std::string, InfoManual> manuals_;
  std::map<std::string, Docs> docs_;
  std::string dir_doc_, all_indexes_;
  std::map<std::string, std::vector<InfoNodeText::IndexEntry>> entries_of_;
  Totals text_;
  // These counters serve only the closing summary line and steer nothing.
  std::size_t parts_read_ = 0, nodes_ = 0, documents_ = 0, indexes_ = 0, split_ = 0, skipped_ = 0;
};

}  // namespace

void add_info_import(CLI::App& import_cmd, ModuleCommands& commands) {
  // The parser writes into these fields after this function has returned. The callback holds a
  // share of the pointer, which keeps the options alive until the import has run.
  auto opt = std::make_shared<InfoImport>();
  auto* cmd = import_cmd.add_subcommand(
      "info", "Make a library of Info manuals: the named files or folders, or every manual beside the dir file");
  cmd->add_option("inputs", opt->inputs, "Info files, or folders of them (default: the folder of --dir)");
  cmd->add_option(
      "--dir", opt->dir_file,
      std::string("The dir file whose menu is the entry (default ") + kDefaultDir + " when no input is named)");
  add_output_options(*cmd, opt->out, "info");
  commands.emplace_back(cmd, [opt] { return InfoLibrary(*opt).run(); });
}

}  // namespace hdx
