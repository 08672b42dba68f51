// Document names as the reader compares and hashes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hdx/format.h"

namespace hdx {

// Equal when only the letters A to Z differ in case.
bool same_name(std::string_view a, std::string_view b);
// The text begins with the prefix, A to Z folded.
bool prefix_match(std::string_view text, std::string_view prefix);

// A link or binding name split as the reader splits it: leading asterisks
// dropped, then an optional "(prefix)" or "(!prefix)" qualifier.
struct NameRef {
  std::string name;
  std::string qualifier;  // without the parentheses; may start with "!"
  bool bad = false;       // "(" without ")"
};
NameRef split_name(std::string_view text);

// Whether a volume file name passes a qualifier.
bool volume_passes(std::string_view volume_file, std::string_view qualifier);

}  // namespace hdx
