// The screen layout: the document window (rows 0-23) and the message line (row 24).
#pragma once

#include <string_view>

namespace lumo {

struct Reader;

class Screen {
 public:
  explicit Screen(Reader& r) : r_(r) {}

  void show_message(std::string_view text);
  void win_clear();

 private:
  Reader& r_;
};

}  // namespace lumo
