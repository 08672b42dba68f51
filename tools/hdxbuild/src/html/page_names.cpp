/*
 * Turns page names into distinct file names. claim makes a slug, steers clear of device names,
 * then numbers the stem until it is not in taken_, so the result depends on the order of the
 * calls.
 */
#include "html/page_names.h"

#include <array>

namespace hdx::html {
namespace {

constexpr std::size_t kMaxStem = 48;

std::string slug(std::string_view name) {
  std::string out;
  bool dash = false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    if (keep) {
      // A dash is written only before the next kept character, so runs collapse and none leads or
      // trails: "**Cats & Dogs!" gives cats-dogs.
      if (dash && !out.empty()) out.push_back('-');
      dash = false;
      out.push_back(char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    } else {
      dash = true;
    }
    if (out.size() >= kMaxStem) break;
  }
  return out.empty() ? "page" : out;
}

bool device_name(const std::string& stem) {
  static const std::array<std::string_view, 4> fixed = {"con", "prn", "aux", "nul"};
  for (std::string_view f : fixed)
    if (stem == f) return true;
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '0' && stem[3] <= '9';
}

}  // namespace

// Reserved from the start: a document called Index becomes index-2.html, and index.html is left
// for claim_entry.
PageNames::PageNames() : taken_{"index", "search"} {}

std::string PageNames::claim(std::string_view name) {
  std::string stem = slug(name);
  if (device_name(stem)) stem += "-page";
  std::string candidate = stem;
  for (int n = 2; taken_.count(candidate); ++n) candidate = stem + "-" + std::to_string(n);
  taken_.insert(candidate);
  return candidate + ".html";
}

std::string PageNames::claim_entry() { return "index.html"; }

}  // namespace hdx::html
