// The verifier on any file: it must report the file (verified, short,
// without a valid trailer, wrong CRC) and never crash or overrun. Every way
// of computing the CRC this processor has is run and must give the same
// verdict and the same report line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "verifier/check_file.h"
#include "verifier/crc16_table.h"

namespace {

std::string verdict(checkhdx::CrcPath path, const std::string& file) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  int status = 0;
  {
    checkhdx::Verifier v(path, true, out);
    try {
      v.check_file(file.c_str());
    } catch (const checkhdx::SeekFailed&) {
      status = -1;
    }
    if (status == 0) status = v.verify_status();
  }
  std::fclose(out);
  std::string result = std::to_string(status) + ":" + std::string(text, length);
  std::free(text);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool tables = [] {
    checkhdx::build_crc16_table();
    return true;
  }();
  (void)tables;
  const std::string file = lumo::fuzz::write_work_file("check.dat", lumo::fuzz::as_text(data, size));
  const std::string expected = verdict(checkhdx::CrcPath::table, file);
  for (const checkhdx::CrcPath path : checkhdx::kAllPaths)
    if (checkhdx::path_supported(path) && verdict(path, file) != expected) std::abort();
  return 0;
}
