// The print parameter file and the print job.
#pragma once

namespace lumo {

struct Reader;

class Printing {
 public:
  explicit Printing(Reader& r) : r_(r) {}

 private:
  [[maybe_unused]] Reader& r_;
};

}  // namespace lumo
