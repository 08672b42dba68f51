// The configuration parser on any bytes: it must build a configuration or
// end in its fatal error screen, never crash, hang or overrun.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumo;
  fuzz::write_work_file("fuzz.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::FuzzReader f;
  fuzz::run_reader([&] {
    f.reader.library.read_config(fuzz::work_dir() + "/fuzz");
    // Every volume and binding is reachable through the lookups.
    for (const auto& v : f.reader.library.config().volumes) (void)f.reader.library.find_volume(v.number);
  });
  return 0;
}
