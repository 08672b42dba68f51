// An index document built entry by entry: an outline of up to ten levels
// that F7 filters. The reader requires the first outline line at level 0 and
// rolls its search back by levels, so a level is never more than one deeper
// than the line before it; entry texts are cut to keep every line well inside
// what the Search Buffer takes.
//
//   [Index of headings]          header lines, fixed at the top
//    intro text                  lines that begin with a blank are not entries
//   guide/intro.md               level 0, leads to the file
//        Installing              level 1, leads to the same file
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hdx/cp437_fold.h"
#include "hdx/library.h"

namespace hdx {

class IndexOutline {
 public:
  static constexpr std::size_t kMaxText = 200;  // shown characters of an entry
  static constexpr int kMaxLevel = 9;

  explicit IndexOutline(FoldCounts& counts) : counts_(counts) {}

  // An entry (UTF-8) at `level`, leading to the document `target`, or a
  // heading that leads nowhere.
  void add(int level, std::string_view utf8, std::optional<std::string> target = std::nullopt);
  std::size_t entries() const { return entries_; }
  std::size_t cut() const { return cut_; }  // entries whose text was shortened

  // `header`: markup lines beginning with "["; `intro`: markup lines of text.
  Document document(std::string name, const std::vector<std::string>& header,
                    const std::vector<std::string>& intro = {}) const;

 private:
  FoldCounts& counts_;
  std::vector<std::string> lines_;
  int previous_ = -1;
  std::size_t entries_ = 0, cut_ = 0;
};

}  // namespace hdx
