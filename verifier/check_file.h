// Checking named files against their verification trailers, one report line
// per file, and the status that the program ends with.
#pragma once

#include <cstdio>

#include "verifier/crc16_fast.h"

namespace checkhdx {

// Thrown by seek_or_die: positioning in a file failed and the program must
// stop at once, leaving the remaining files unreported.
struct SeekFailed {
  const char* name;  // the file
  int error;         // the system's error number
};

class Verifier {
 public:
  // path: how CRCs are computed; out: where the report lines go; err: where
  // the system's reason for a failed read goes, naming the file.
  Verifier(CrcPath path, bool debug_listing, std::FILE* out, std::FILE* err = stderr);

  void check_file(const char* name);

  // 0 while every file so far verified; else the code of the last failure:
  // 2 not found, 3 short, unreadable, not a regular file or without a valid
  // trailer, 4 wrong CRC.
  int verify_status() const { return verify_status_; }

 private:
  void report(const char* name, const char* verdict, int status);
  // A read that failed: the verdict, and the reason on the error stream.
  void report_read_error(const char* name, const char* verdict, const char* what, int error);

  CrcPath path_;
  bool debug_listing_;
  std::FILE* out_;
  std::FILE* err_;
  int verify_status_ = 0;
};

}  // namespace checkhdx
