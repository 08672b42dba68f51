/*
 * Makes a wanted name fit the library format and keeps it distinct from the names given before.
 * claim first cleans the text, then cuts it, then numbers it until its folded form is new in
 * taken_.
 */
#include "import/document_names.h"

#include "hdx/cp437_fold.h"

namespace hdx {
namespace {

std::string folded(std::string_view s) {
  std::string f(s);
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return f;
}

// The first `n` characters of UTF-8 text, without blanks at the end.
std::string first_chars(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size(); ++k) decode_utf8_at(s, i);
  std::string r(s.substr(0, i));
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) decode_utf8_at(s, i);
  return n;
}

}  // namespace

std::string DocumentNames::claim(std::string_view wanted) {
  FoldCounts ignored;
  std::string base;
  for (char c : fold_to_cp437(wanted, ignored)) {
    const unsigned char b = static_cast<unsigned char>(c);
    base.push_back(b < 0x20 || b == 0x7F ? ' ' : c);
  }
  // The replacement does not contain " ->" itself, so the loop comes to an end.
  for (std::size_t at; (at = base.find(" ->")) != std::string::npos;) base.replace(at, 3, " =>");
  while (!base.empty() && base.front() == ' ') base.erase(base.begin());
  while (!base.empty() && base.back() == ' ') base.pop_back();
  // Must follow the trimming, which can bring one of these characters to the front.
  if (!base.empty() && (base.front() == '*' || base.front() == '(' || base.front() == '@'))
    base.insert(base.begin(), '_');
  if (base.empty()) base = "_";

  bool changed = base != wanted;
  std::string name = char_count(base) > kMaxName ? first_chars(base, kMaxName) : base;
  if (name != base) changed = true;
  // The suffix replaces characters of `base` instead of lengthening it: a 63-character name keeps
  // 61 before "~2" and 60 before "~10".
  for (int n = 2; taken_.count(folded(name)); ++n) {
    const std::string suffix = "~" + std::to_string(n);
    name = first_chars(base, kMaxName - suffix.size()) + suffix;
    changed = true;
  }
  taken_.insert(folded(name));
  if (changed) ++changed_;
  return name;
}

}  // namespace hdx
