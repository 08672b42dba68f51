// An index outline as nested HTML lists, built an entry at a time:
//
//   add(0, "A") add(1, "B") add(1, "C") add(0, "D")
//   <ul class="outline"> <li>A <ul> <li>B</li> <li>C</li> </ul></li> <li>D</li> </ul>
//
// An entry more than one level deeper than the one above it gets empty items
// in between; levels past 9 count as 9, as in the reader's index search.
#pragma once

#include <string>
#include <vector>

namespace hdx::html {

class OutlineList {
 public:
  // `item` is the HTML of the entry's label.
  void add(int level, const std::string& item);
  bool empty() const { return out_.empty(); }
  // The lists so far, all closed; the outline starts again empty.
  std::string finish();

 private:
  void push();
  void pop();
  std::string out_;
  std::vector<bool> open_;  // per open list: whether its last item is still open
};

}  // namespace hdx::html
