// Code page 437 and UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace hdx {

// Turns UTF-8 into code page 437 bytes: ASCII as it stands, every other
// character by its place in the code page. On failure returns nullopt and
// sets `bad_column` (1-based, in characters) to the first character that the
// code page lacks or that is not valid UTF-8.
std::optional<std::string> utf8_to_cp437(std::string_view utf8, int* bad_column = nullptr);

// The reverse: bytes 0x80..0xFF become their UTF-8 characters; bytes below
// 0x80 stay as they are.
std::string cp437_to_utf8(std::string_view cp437);

// The position of the first byte at or after `from` that is not ASCII, or
// s.size(): text is mostly ASCII, which passes through unchanged.
std::size_t ascii_run_end(std::string_view s, std::size_t from);

// Appends the UTF-8 form of one character.
void append_utf8(std::string& out, char32_t c);

}  // namespace hdx
