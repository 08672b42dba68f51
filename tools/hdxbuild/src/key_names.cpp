// Names of PC key codes (a character code, or 0x100 + BIOS scan code) and
// the two-byte link labels built from them.
#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "hdx/library.h"

namespace hdx {
namespace {

struct KeyName {
  std::string name;
  uint16_t code;
};

// Order matters, since key_name returns the first name with a code: 8 is both Backspace and
// Ctrl-H, and is written as Backspace. key_code accepts either name.
std::vector<KeyName> make_key_names() {
  std::vector<KeyName> k = {
      {"Backspace", 8}, {"Tab", 9},      {"Enter", 13},    {"Esc", 27},      {"Shift-Tab", 0x10F},
      {"Home", 0x147},  {"Up", 0x148},   {"PgUp", 0x149},  {"Left", 0x14B},  {"Right", 0x14D},
      {"End", 0x14F},   {"Down", 0x150}, {"PgDn", 0x151},  {"Ins", 0x152},   {"Del", 0x153},
      {"F11", 0x185},   {"F12", 0x186},
  };
  // F1 becomes 0x13B and F10 0x144; Shift-F1 is 0x154, right after Del at 0x153.
  for (int i = 1; i <= 10; ++i) {
    const std::string f = "F" + std::to_string(i);
    k.push_back({f, uint16_t(0x13A + i)});
    k.push_back({"Shift-" + f, uint16_t(0x153 + i)});
    k.push_back({"Ctrl-" + f, uint16_t(0x15D + i)});
    k.push_back({"Alt-" + f, uint16_t(0x167 + i)});
  }
  // Alt+letter keys give the scan code of the letter's key.
  static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Scan codes run on without a gap within a keyboard row, so the row's first code is enough:
  // Alt-E is 0x100 + 0x10 + 2 = 0x112.
  static const uint16_t first[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      k.push_back({std::string("Alt-") + rows[r][i], uint16_t(0x100 + first[r] + i)});
  for (char c = 'A'; c <= 'Z'; ++c) k.push_back({std::string("Ctrl-") + c, uint16_t(c - 'A' + 1)});
  return k;
}

// Built at the first call and shared from then on.
const std::vector<KeyName>& key_names() {
  static const std::vector<KeyName> names = make_key_names();
  return names;
}

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Reads decimal, or hexadecimal after "0x", and the whole text must be used up. Empty text, a
// sign, a blank, overflow or a bare "0x" gives no value.
std::optional<unsigned long> parse_number(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  unsigned long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

// Names are matched without case, so "shift-f7" gives 0x15A. A number in range is accepted even if
// no key has that code, which lets the hexadecimal form from key_name be read back.
uint16_t key_code(std::string_view name) {
  for (const auto& k : key_names())
    if (same_folded(k.name, name)) return k.code;
  if (auto v = parse_number(name); v && *v <= 0x1FF) return uint16_t(*v);
  throw BuildError("unknown key \"" + std::string(name) +
                   "\" (use a name such as Esc, F1, Shift-F7, Alt-X, PgDn, or a code 0 to 0x1FF)");
}

std::string key_name(uint16_t code) {
  for (const auto& k : key_names())
    if (k.code == code) return k.name;
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", unsigned(code));
  return buf;
}

// Takes three forms: "<bytes ...>", a key in angle brackets, or one or two letters or digits. The
// bytes form must be tested before the key form, because both have the brackets.
Label::Label(const char* text) {
  const std::string_view t(text);
  auto ok = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  if (t.size() >= 3 && t.front() == '<' && t.back() == '>') {
    const std::string_view inner = t.substr(1, t.size() - 2);
    // "<bytes 0x5A 0x00>": label bytes that are neither text nor a key.
    if (inner.substr(0, 6) == "bytes ") {
      const std::string_view rest = inner.substr(6);
      // Exactly one blank may part the numbers: a second one would stay in front of the second
      // number and make it unreadable.
      const auto blank = rest.find(' ');
      const auto first = parse_number(rest.substr(0, blank));
      const auto second = blank == std::string_view::npos ? std::nullopt : parse_number(rest.substr(blank + 1));
      if (!first || !second || *first > 255 || *second > 255)
        throw BuildError("bad link label \"" + std::string(t) + "\" (write <bytes 0x41 0x00>)");
      *this = bytes(uint8_t(*first), uint8_t(*second));
      return;
    }
    *this = key(hdx::key_code(inner));
    return;
  }
  if (t.empty() || t.size() > 2 || !ok(t[0]) || (t.size() == 2 && !ok(t[1])))
    throw BuildError("bad link label \"" + std::string(t) +
                     "\" (one or two letters or digits, or a key such as <Esc> or <F1>)");
  b0 = uint8_t(t[0]);
  // A zero second byte marks a label of one character, and str() leaves it out.
  b1 = t.size() == 2 ? uint8_t(t[1]) : 0;
}

// Writes a label in a form the constructor reads. Keys come first, then bytes that are not plain
// letters or digits, then the text itself.
std::string Label::str() const {
  if (is_key()) return "<" + key_name(key_code()) + ">";
  // The test for 0x80 keeps the locale from counting high bytes as letters.
  auto ok = [](uint8_t c) { return c < 0x80 && std::isalnum(c) != 0; };
  if (!ok(b0) || (b1 != 0 && !ok(b1))) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "<bytes 0x%02X 0x%02X>", unsigned(b0), unsigned(b1));
    return buf;
  }
  std::string s(1, char(b0));
  if (b1) s.push_back(char(b1));
  return s;
}

// Only a document target has a name to show; the other types are written as calls, such as
// "raw(2,640)" for volume 2 and offset 640.
std::string Target::str() const {
  switch (type) {
    case Type::Exit: return "exit()";
    case Type::Previous: return "previous()";
    case Type::Raw: return "raw(" + std::to_string(volume) + "," + std::to_string(offset) + ")";
    case Type::Document: break;
  }
  return name;
}

}  // namespace hdx
