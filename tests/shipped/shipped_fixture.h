// The library that ships with lumo, as the build made it, copied into a
// fresh folder for each test, and a reader started on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/reader_walk.h"

namespace lumo::testing {

// A reader over the scripted PC, started on the library in the current folder.
using ShippedSession = ReaderWalk;

// The library copied into a fresh folder that is the current one while it
// lives.
struct ShippedFolder {
  ShippedFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(LUMO_SHIPPED_LIBRARY))
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  TempDir dir{true};
};

// The folder first, then a session on it (bases are made in this order).
class ShippedLibrary : public ::testing::Test, public ShippedFolder, public ShippedSession {};

}  // namespace lumo::testing
