/*
 * Reads an Info manual from its main file and any parts into one list of nodes and a map from
 * anchors to nodes. The text is split at the 0x1F bytes, and the first line of each block decides
 * whether it is a list of parts, a tag table or a node. Nodes and tags from the main file and its
 * parts gather in the same lists, so anchors are resolved only after the last part is read. The
 * other functions deal with file names: which manual a file belongs to, whether it is a main file,
 * and where a named manual lies.
 */
#include "import/info_file.h"

#include <algorithm>

#include "hdx/library.h"
#include "import/source_files.h"
#include "import/text_markup.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxManualBytes = 256u << 20;  // unpacked, per file: far above any real manual
constexpr char kDel = 0x7F;                          // quotes node names and separates tag table positions

std::string trim(std::string_view s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

// The fields of a node's header line: "File: x,  Node: Top,\tNext: y".
std::map<std::string, std::string> header_fields(std::string_view line) {
  std::map<std::string, std::string> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    const auto colon = line.find(':', i);
    if (colon == std::string_view::npos) break;
    // Keys are put in small letters, so "Node" and "node" are the same field.
    const std::string key = lower_ascii(trim(line.substr(i, colon - i)));
    i = colon + 1;
    while (i < line.size() && line[i] == ' ') ++i;
    std::string value;
    // A name between two 0x7F bytes may hold commas, which would end an unquoted one. When the
    // closing byte is absent, the rest of the line is the value.
    if (i < line.size() && line[i] == kDel) {
      const auto end = line.find(kDel, i + 1);
      value = std::string(line.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? line.size() : end + 1;
    } else {
      const auto end = line.find_first_of(",\t", i);
      value = trim(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
      i = end == std::string_view::npos ? line.size() : end;
    }
    fields[key] = value;
  }
  return fields;
}

struct Block {
  std::string_view text;  // after the 0x1F and its line end
};

// Text before the first 0x1F is dropped as preamble. The blocks are views into `file` and last
// only as long as it does.
std::vector<Block> blocks_of(std::string_view file) {
  std::vector<Block> blocks;
  std::size_t at = file.find('\x1F');
  while (at != std::string_view::npos) {
    std::size_t start = at + 1;
    while (start < file.size() && (file[start] == '\f' || file[start] == '\r')) ++start;
    if (start < file.size() && file[start] == '\n') ++start;
    const std::size_t next = file.find('\x1F', start);
    blocks.push_back(Block{file.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start)});
    at = next;
  }
  return blocks;
}

struct Tag {
  bool anchor = false;
  std::string name;
  unsigned long long position = 0;
};

// Appends to the three lists and clears none, so it can be called for one file after another. What
// it stores are copies, not views into `file`.
void read_blocks(std::string_view file, InfoManual& manual, std::vector<std::string>& parts, std::vector<Tag>& tags) {
  for (const Block& b : blocks_of(file)) {
    const auto nl = b.text.find('\n');
    const std::string_view first = b.text.substr(0, nl);
    const std::string_view rest = nl == std::string_view::npos ? std::string_view{} : b.text.substr(nl + 1);
    // A block whose first line fits none of the three cases, such as "End Tag Table", is passed
    // over.
    if (first.rfind("Indirect:", 0) == 0) {
      for (std::size_t p = 0; p < rest.size();) {
        auto e = rest.find('\n', p);
        if (e == std::string_view::npos) e = rest.size();
        const std::string_view line = rest.substr(p, e - p);
        // The last colon separates the name from the offset: "find.info-1: 1201" gives
        // find.info-1. Lines without a colon, or with nothing before it, are skipped.
        if (const auto colon = line.rfind(':'); colon != std::string_view::npos && colon > 0)
          parts.push_back(trim(line.substr(0, colon)));
        p = e + 1;
      }
    } else if (first.rfind("Tag Table:", 0) == 0) {
      for (std::size_t p = 0; p < rest.size();) {
        auto e = rest.find('\n', p);
        if (e == std::string_view::npos) e = rest.size();
        const std::string_view line = rest.substr(p, e - p);
        const auto del = line.rfind(kDel);
        const bool node = line.rfind("Node: ", 0) == 0, ref = line.rfind("Ref: ", 0) == 0;
        if (del != std::string_view::npos && (node || ref)) {
          // 6 and 5 are the lengths of "Node: " and "Ref: "; the name runs from there to the last
          // 0x7F of the line.
          Tag t{ref, std::string(line.substr(node ? 6 : 5, del - (node ? 6 : 5))), 0};
          // Digits are taken only while the position is below 2^40, so the multiplication by ten
          // cannot overflow 64 bits.
          for (std::size_t k = del + 1;
               k < line.size() && line[k] >= '0' && line[k] <= '9' && t.position < (1ull << 40); ++k)
            t.position = t.position * 10 + unsigned(line[k] - '0');
          tags.push_back(std::move(t));
        }
        p = e + 1;
      }
    } else if (first.find("Node:") != std::string_view::npos) {
      auto f = header_fields(first);
      // Looking up an absent field with [] gives an empty string, so a header without a node name
      // is skipped here, and absent neighbours are stored as empty.
      if (f["node"].empty()) continue;
      manual.nodes.push_back(
          InfoNode{f["node"], f["next"], f.count("prev") ? f["prev"] : f["previous"], f["up"], as_utf8(rest)});
    }
  }
}

}  // namespace

std::string info_manual_name(const fs::path& file) {
  std::string name = file.filename().string();
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  // The number is dropped only when ".info" is in the name: find.info-2 becomes find.info, while a
  // file called gcc-4 keeps its number. The ".gz" has to go first, or the digits would not be at
  // the end.
  if (const auto dash = name.rfind('-'); dash != std::string::npos && dash + 1 < name.size() &&
                                         std::all_of(name.begin() + long(dash) + 1, name.end(), ::isdigit) &&
                                         name.find(".info") != std::string::npos)
    name.resize(dash);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".info") == 0) name.resize(name.size() - 5);
  return lower_ascii(name);
}

bool is_info_manual_file(const fs::path& file) {
  std::string name = file.filename().string();
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) name.resize(name.size() - 3);
  // A part such as find.info-2.gz fails here, because "-2" follows the ".info".
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".info") == 0;
}

// The suffixes are tried in this order and the first regular file wins; an error while looking
// counts as not found.
std::optional<fs::path> find_info_file(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const char* suffix : {".info.gz", ".info", ".gz", ""}) {
    const fs::path p = folder / (name + suffix);
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

InfoManual read_info_manual(const fs::path& file) {
  // The count of parts starts at 1 for the main file itself.
  InfoManual manual{info_manual_name(file), file, {}, {}, 1};
  std::vector<std::string> parts;
  std::vector<Tag> tags;
  // The bytes read are a temporary that is gone after this statement, so memory use is bounded by
  // one file at a time plus the nodes kept.
  read_blocks(read_maybe_compressed(file, kMaxManualBytes), manual, parts, tags);
  for (const auto& part : parts) {
    // A part is named by its file name beside the main file, perhaps without ".gz".
    const fs::path name = fs::path(part).filename();
    fs::path p = file.parent_path() / name;
    std::error_code ec;
    // This extends the file name and adds no path component: find.info-1 becomes find.info-1.gz.
    if (!fs::is_regular_file(p, ec)) p += ".gz";
    if (!fs::is_regular_file(p, ec)) throw BuildError(file.string() + ": its part " + part + " is missing");
    std::vector<std::string> nested;  // a part names no parts of its own
    read_blocks(read_maybe_compressed(p, kMaxManualBytes), manual, nested, tags);
    ++manual.parts;
  }
  if (manual.nodes.empty()) throw BuildError(file.string() + ": no Info node in it");
  // Anchors belong to the node that starts last before them.
  std::vector<const Tag*> nodes;
  // These pointers lead into `tags`, which must not grow from here on.
  for (const auto& t : tags)
    if (!t.anchor) nodes.push_back(&t);
  // The binary search below needs the nodes in order of position, which the tag table is not
  // relied on to give.
  std::sort(nodes.begin(), nodes.end(), [](const Tag* a, const Tag* b) { return a->position < b->position; });
  for (const auto& t : tags) {
    if (!t.anchor) continue;
    // Finds the first node after the anchor and steps back one. With nodes at 1201 and 5000, an
    // anchor at 3000 or at 1201 belongs to the first node; one at 900 has no node before it and is
    // left out.
    auto it = std::upper_bound(nodes.begin(), nodes.end(), t.position,
                               [](unsigned long long pos, const Tag* n) { return pos < n->position; });
    if (it != nodes.begin()) manual.anchors[t.name] = (*std::prev(it))->name;
  }
  return manual;
}

}  // namespace hdx
