// The document window's filling, scrolling, cursors and selection.
#pragma once

namespace lumo {

struct Reader;

class Viewer {
 public:
  explicit Viewer(Reader& r) : r_(r) {}

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
