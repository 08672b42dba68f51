// The command loop and the fixed key table.
#pragma once

namespace lumo {

struct Reader;

class CommandLoop {
 public:
  explicit CommandLoop(Reader& r) : r_(r) {}

  void build_key_dispatch();
  // Reads and runs keys until the process ends; never returns normally.
  void main_control();

 private:
  Reader& r_;
};

}  // namespace lumo
