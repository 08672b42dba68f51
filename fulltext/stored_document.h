// The header of a document as a volume stores it, read for the search: its
// name, its display letter and where its text begins. Every length is
// checked against the bytes given; a header the reader could not set up
// (longer than its first 4096 bytes, without a text record) gives nothing.
//
//   offset 0   N, the length after this field        (big-endian, 4 bytes)
//   offset 5   status letter ("d": a deleted users' copy)
//   offset 10  the document record: length L, ..., display letter at +5,
//              name from +40 to its NUL
//   then       header records (length, type letter at +4) up to type "V":
//              the text starts 12 bytes into it
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace fulltext {

struct StoredHeader {
  std::uint32_t length = 0;       // N + 4: the whole document
  char status = 0;                // byte 5
  char display = 0;               // the display letter: M, I, L or another
  std::string name{};             // code page 437
  std::uint32_t text_offset = 0;  // where the text's first line begins
};

// `head` is the document's first bytes (at least min(4096, its length)).
std::optional<StoredHeader> read_stored_header(std::span<const std::uint8_t> head);

inline constexpr std::size_t kHeaderLimit = 4096;  // the whole header lies in the first text buffer

}  // namespace fulltext
