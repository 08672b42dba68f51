// The current document: its set-up from the header, its links and functions.
#pragma once

namespace lumo {

struct Reader;

class Document {
 public:
  explicit Document(Reader& r) : r_(r) {}

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
