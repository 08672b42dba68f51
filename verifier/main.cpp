// checkhdx: verifies the CRC-16 trailers of distribution files.
//
//   checkhdx [-debug] [-time] filename [filename ...]
//   checkhdx --help | --version
//
// The names arrive as the shell left them: it has already expanded
// wildcards, and a quoted pattern arrives as it was written, so nothing is
// expanded here.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "verifier/check_file.h"
#include "verifier/crc16_fast.h"
#include "verifier/crc16_table.h"

namespace {

using Clock = std::chrono::steady_clock;

void report_time(Clock::time_point start) {
  const long elapsed =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() / 10);
  std::fprintf(stderr, "\n%ld.%ld%ld seconds\n", elapsed / 100, (elapsed % 100) / 10, elapsed % 10);
}

// CHECKHDX_CRC_PATH names a CRC path to use instead of the fastest one (for
// measuring); a path this processor lacks is ignored.
checkhdx::CrcPath chosen_path() {
  if (const char* name = std::getenv("CHECKHDX_CRC_PATH")) {
    const auto path = checkhdx::path_from_name(name);
    if (path && checkhdx::path_supported(*path)) return *path;
  }
  return checkhdx::best_path();
}

constexpr const char* kHelp =
    "Usage: checkhdx [-debug] [-time] [--] FILE...\n"
    "       checkhdx --help | --version\n"
    "\n"
    "Checks each FILE against the verification trailer at its end and writes one\n"
    "line for it: Verified., file NOT FOUND., file is TRUNCATED or MISSING.,\n"
    "MISSING or INVALID file verification data., file contents are INCORRECT.,\n"
    "or the verdict for what is not a regular file.\n"
    "\n"
    "Options (before the first FILE, spelled exactly):\n"
    "  -debug      also write the CRC computed for each file read to its end\n"
    "  -time       write the running time to standard error at the end\n"
    "  --          the arguments after it are all file names\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0 when every file verified; else the code of the last file that\n"
    "failed: 2 not found, 3 truncated, unreadable or without a valid trailer,\n"
    "4 contents changed; 1 when positioning in a file failed or an option is unknown.\n";

#ifndef CHECKHDX_VERSION
#define CHECKHDX_VERSION "unknown"
#endif

// What a long option (an argument that begins with "--") asks for.
enum class LongOption { help, version, end_of_options, unknown };

LongOption long_option(std::string_view arg) {
  if (arg == "--help") return LongOption::help;
  if (arg == "--version") return LongOption::version;
  if (arg == "--") return LongOption::end_of_options;
  return LongOption::unknown;
}

int run(int first, int argc, char** argv, bool debug_listing) {
  if (first >= argc) {
    std::fputs("Usage: checkhdx filename [filename...]\n", stderr);
    return 0;
  }
  checkhdx::build_crc16_table();
  checkhdx::Verifier verifier(chosen_path(), debug_listing, stdout, stderr);
  try {
    for (int i = first; i < argc; ++i) verifier.check_file(argv[i]);
  } catch (const checkhdx::SeekFailed& failed) {
    std::fflush(stdout);
    std::fputs("ERROR seeking file!\n", stderr);
    std::fprintf(stderr, "checkhdx: %s: %s\n", failed.name, std::strerror(failed.error));
    return 1;
  }
  return verifier.verify_status();
}

}  // namespace

int main(int argc, char** argv) {
  bool debug_listing = false;
  std::optional<Clock::time_point> start;
  int first = 1;
  // Options count only before the first file name, spelled exactly.
  for (; first < argc; ++first) {
    const std::string_view arg = argv[first];
    if (arg == "-debug") {
      debug_listing = true;
    } else if (arg == "-time") {
      start = Clock::now();
    } else if (arg.starts_with("--")) {
      const LongOption option = long_option(arg);
      if (option == LongOption::end_of_options) {
        ++first;
        break;
      }
      if (option == LongOption::unknown) {
        std::fprintf(stderr, "checkhdx: unknown option \"%s\" (checkhdx --help lists them)\n", argv[first]);
        return 1;
      }
      std::fputs(option == LongOption::help ? kHelp : "checkhdx " CHECKHDX_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else {
      break;
    }
  }
  const int status = run(first, argc, argv, debug_listing);
  std::fflush(stdout);
  if (start) report_time(*start);
  return status;
}
