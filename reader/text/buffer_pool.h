// The pool of four text buffers over the current document.
#pragma once

namespace lumo {

struct Reader;

class BufferPool {
 public:
  explicit BufferPool(Reader& r) : r_(r) {}

  // Creates the list head and the four buffers, before any document is read.
  void init() {}

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
