// The library of one packed text document that the in-process benchmarks of
// End, Home and PgUp open: written once into a temporary folder and removed
// at exit, or, where a folder is given, the library already there.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "bench/perf/document_text.h"
#include "hdx/library.h"

namespace perf {

// The library of one packed text document, "Text", its entry.
inline hdx::Library one_text_document(std::string text) {
  hdx::Library lib;
  lib.entry = "Text";
  auto& vol = lib.add_domain("bench", "Text").add_volume(1, "text.ddb_packed");
  vol.add_document({.name = "Text", .kind = hdx::Kind::Text, .raw_text = std::move(text)});
  return lib;
}

class TextLibraryDir {
 public:
  // A library of a document of `megabytes` MB of text, or the one in
  // `given` (perf_make_library big DIR MB makes one) when it is not null.
  TextLibraryDir(std::size_t megabytes, const char* given) {
    if (given != nullptr) {
      dir_ = given;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-text-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    owned_ = true;
    hdx::write_library(one_text_document(document_text(megabytes << 20)), dir_, {.keep_bytes = false});
  }
  ~TextLibraryDir() {
    std::error_code ec;
    if (owned_) std::filesystem::remove_all(dir_, ec);
  }
  TextLibraryDir(const TextLibraryDir&) = delete;
  TextLibraryDir& operator=(const TextLibraryDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  bool owned_ = false;
};

}  // namespace perf
