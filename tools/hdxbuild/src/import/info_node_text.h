// The text of one Info node in the reader's markup. Cross references
// ("*Note Label: (file)Node." and "*note Node::") become link marks before
// their label ("See <A>Label."); the entries of the node's menu
// ("* Label: Node.   description") become marks in a menu; a reference the
// resolver does not know stays text. An index node's menu becomes the
// entries of an index document.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/cp437_fold.h"
#include "import/linked_text.h"

namespace hdx {

// Runs of blanks and line ends as one blank, none at the ends: how Info
// compares node names that a reference may break across lines.
std::string collapse_blanks(std::string_view s);

class InfoNodeText {
 public:
  // The document of a reference as Info writes it ("(find)Top", "Name",
  // "(dir)"), or nothing.
  using Resolver = std::function<std::optional<std::string>(const std::string& ref)>;

  InfoNodeText(FoldCounts& counts, Resolver resolve) : counts_(counts), resolve_(std::move(resolve)) {}

  // Takes out the node's markers (0 8 "[" ... 0 8 "]"); true when one marks
  // it as an index.
  static bool strip_markers(std::string& text);
  // True when the text holds a menu ("* Menu:" at a line start).
  static bool has_menu(const std::string& text);

  // The node's text with its references and menu as link marks.
  void render(const std::string& text, LinkedText& out);

  struct IndexEntry {
    std::string text;    // UTF-8
    std::string target;  // a document
  };
  // An index node: the text before its menu (references as plain text) and its entries.
  void render_index(const std::string& text, std::vector<std::string>& intro, std::vector<IndexEntry>& entries);

  std::size_t references() const { return references_; }  // cross references made links
  std::size_t menu_entries() const { return menu_entries_; }
  std::size_t unresolved() const { return unresolved_; }  // references and entries left as text

 private:
  // The text of lines with cross references: as markup lines, marks placed
  // through `out` (none when it is null).
  std::vector<std::string> with_references(const std::string& text, LinkedText* out);
  std::string menu_entry(const std::string& line, LinkedText& out);

  FoldCounts& counts_;
  Resolver resolve_;
  std::size_t references_ = 0, menu_entries_ = 0, unresolved_ = 0;
};

}  // namespace hdx
