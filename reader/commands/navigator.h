// Opening documents, the back and up histories, exit and the shell.
#pragma once

#include <string_view>

namespace lumo {

struct Reader;

class Navigator {
 public:
  explicit Navigator(Reader& r) : r_(r) {}

  // Looks the name up and opens it as the current document, shown from its
  // top; non-zero when shown, 0 when not found or not set up.
  int open_named(std::string_view name);

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
