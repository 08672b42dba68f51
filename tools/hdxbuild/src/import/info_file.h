// An Info manual as its nodes. The file (compressed with gzip or not) is a
// preamble and blocks that each begin with the byte 0x1F:
//
//   0x1F LF  File: find.info,  Node: Top,  Next: Intro,  Up: (dir)   a node: header line, text
//   0x1F LF  Indirect:  LF  find.info-1: 1201  LF ...                 the parts of a split manual
//   0x1F LF  Tag Table: LF  (Indirect) LF  Node: Top 0x7F 1201 ...    where each node and anchor is
//   0x1F LF  End Tag Table
//
// A split manual's nodes live in its parts, which are read in the order the
// Indirect table gives. The tag table's "Ref:" lines name anchors; an
// anchor belongs to the node that starts last before it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace hdx {

struct InfoNode {
  std::string name, next, prev, up;  // as the header writes them: "Top", "(dir)"
  std::string text;                  // UTF-8, after the header line
};

struct InfoManual {
  std::string name;  // "coreutils": the name references use, in small letters
  std::filesystem::path file;
  std::vector<InfoNode> nodes;
  std::map<std::string, std::string> anchors;  // anchor -> the node holding it
  std::size_t parts = 1;                       // files read
};

// Reads a manual and its parts; throws BuildError when a file cannot be
// read or holds no node.
InfoManual read_info_manual(const std::filesystem::path& file);

// The name of the manual a file holds: "coreutils.info.gz" and
// "find.info-2.gz" give coreutils and find.
std::string info_manual_name(const std::filesystem::path& file);

// The file of a manual in a folder (name.info.gz, name.info, name.gz, name), if any.
std::optional<std::filesystem::path> find_info_file(const std::filesystem::path& folder, const std::string& name);

// True when a file name is a manual's first file (not a part "-2", not "dir").
bool is_info_manual_file(const std::filesystem::path& file);

}  // namespace hdx
