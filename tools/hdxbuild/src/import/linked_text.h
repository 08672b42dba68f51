// The text of an imported document with its links, before the labels are
// chosen. An importer writes lines of screen markup (text_markup.h) and puts
// a placeholder where a link mark goes (`mark`); `write` then cuts the text
// into documents the format can hold and gives every mark its label.
//
//   line 1   "Also see " + mark("coreutils:ls invocation") + "ls invocation."
//   becomes  "Also see <A>ls invocation."   with the link A -> that document.
//
// A document's link record holds at most 56 links. When the text has more
// distinct targets than fit beside its key links, it is cut at line ends into
// parts "NAME", "NAME (part 2)" ... each with links back to the part before
// and on to the part after; a part is also cut at about a megabyte of text.
// Labels: up to 34 links in a part get the one-character labels A-Y, 1-9;
// more get two characters AA, AB, ... so that typing a label never stops at
// a shorter one that begins it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "hdx/library.h"
#include "import/document_names.h"

namespace hdx {

class LinkedText {
 public:
  static constexpr unsigned char kMarkOpen = 0x01;  // placeholder: 0x01, the link's number, 0x02
  static constexpr unsigned char kMarkClose = 0x02;
  static constexpr std::size_t kMaxLinks = 56;           // entries of one link record
  static constexpr std::size_t kMaxPartBytes = 1 << 20;  // text of one part
  static constexpr std::size_t kMaxLineBytes = 4000;     // a line must fit a 4096-byte text buffer

  // The placeholder of a link mark to the document named `target`.
  std::string mark(const std::string& target);
  void add_line(std::string markup) { lines_.push_back(std::move(markup)); }
  bool empty() const { return lines_.empty(); }
  std::size_t link_count() const { return targets_.size(); }

  struct Shape {
    std::string name{};  // the document (its first part)
    Kind kind = Kind::Text;
    std::vector<std::string> header{};  // markup lines shown at the top of every part
    std::vector<Link> key_links{};      // on every part
  };
  // Adds the document (one part or more) to `volume`, naming further parts
  // through `names`; returns the number of parts.
  std::size_t write(Volume& volume, const Shape& shape, DocumentNames& names) const;

 private:
  struct Part {
    std::size_t begin = 0, end = 0;  // lines
    std::vector<std::size_t> ids{};  // distinct links, in order of their first mark
  };
  // Where the text is cut, for `room` links a part beside its key links.
  std::vector<Part> plan_parts(std::size_t room) const;
  // A line with its placeholders replaced by the marks of their labels.
  std::string with_marks(const std::string& line, const std::map<std::size_t, std::string>& label_of) const;

  std::vector<std::string> lines_;
  std::vector<std::string> targets_;
  std::map<std::string, std::size_t> ids_;
};

// The labels of a part with `n` links, in table order.
std::vector<std::string> link_labels(std::size_t n);

}  // namespace hdx
