// Index search, the Search Buffer and search within a document.
#pragma once

namespace lumo {

struct Reader;

class Search {
 public:
  explicit Search(Reader& r) : r_(r) {}

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
