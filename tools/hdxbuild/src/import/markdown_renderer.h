// One CommonMark file as lines of the reader's markup. Paragraphs, list items
// and block quotes are filled and wrapped at 78 columns; headings, emphasis
// and strong emphasis are highlighted; code blocks keep their lines (tabs
// expanded, never wrapped); a paragraph of "|" rows with a "---" rule as its
// second row is a table, shown in aligned columns. A link the resolver knows
// becomes a link mark before its text; any other shows its address after the
// text; an image shows its alt text; HTML shows its text without the tags.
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

struct MarkdownHeading {
  int level = 1;
  std::string text;    // UTF-8, without markup
  std::string anchor;  // as links name it: "installing-from-source"
};

// The headings of a file, with the anchors a link's "#..." names.
std::vector<MarkdownHeading> markdown_headings(std::string_view source);

class MarkdownRenderer {
 public:
  // The document a link's address leads to; an empty name for a place in the
  // same document (its text alone is shown); nothing for an address outside
  // the library (shown after the text).
  using Resolver = std::function<std::optional<std::string>(const std::string& url)>;

  MarkdownRenderer(FoldCounts& counts, Resolver resolve) : counts_(counts), resolve_(std::move(resolve)) {}

  // Appends the lines of `source` to `out`.
  void render(std::string_view source, LinkedText& out);

  std::size_t links() const { return links_; }          // links that became link marks
  std::size_t addresses() const { return addresses_; }  // addresses shown as text
  std::size_t tables() const { return tables_; }

 private:
  struct Walk;
  FoldCounts& counts_;
  Resolver resolve_;
  std::size_t links_ = 0, addresses_ = 0, tables_ = 0;
};

}  // namespace hdx
