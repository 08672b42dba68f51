// Writes the fuzz targets' small library into the folder named by the
// argument, for the signal tests (configuration lib.cfg).
#include <cstdio>
#include <exception>

#include "small_library.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: hostile_make_library FOLDER\n", stderr);
    return 2;
  }
  try {
    lumo::fuzz::write_small_library(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hostile_make_library: %s\n", e.what());
    return 1;
  }
  return 0;
}
