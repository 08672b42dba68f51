// The record header at the top of a library document (first chunk only).
//
//   offset 0    4   length of the document after these 4 bytes
//          4    6   not read
//          10       header records: a 4-byte length L, then L bytes; the
//                   type letter is at offset 4, the next record at L + 4
//
//   document record (first, at 10; type not examined):
//          5    1   display letter: 'M', 'I', 'L' or other
//          10   2   parent volume (0: no parent)
//          12   4   parent document offset
//          40   ..  the document's name, up to a NUL
//   link record (type 'L', only directly after the document record):
//          5    2   entry count; from 7, 9-byte entries; at most 512 bytes in all
//   other records (any other type) are passed over
//   text record (type 'V', the last): 6  2  doc_width; the text starts at 12
//
// Every number is big-endian. Each field is checked against the chunk's
// valid bytes before it is read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace lumo {

inline constexpr std::size_t kDocRecordAt = 10;

enum class HeaderFault {
  none,
  damaged,         // a record or field runs past the chunk, or no text record
  too_many_links,  // the link record is longer than 512 bytes
};

struct DocumentRecord {
  std::uint8_t display = 0;
  std::array<std::uint8_t, 6> parent{};  // volume and offset
  std::string name;
  std::size_t next_record = 0;  // offset of the record after it
};

struct HeaderRest {
  std::size_t link_record = 0;          // offset of the link record; 0 when none
  std::size_t link_record_size = 0;     // L + 4
  std::size_t header_length = 0;        // offset of the first text line
  std::uint16_t doc_width = 0;
};

// The document record at offset 10 of the chunk.
HeaderFault read_document_record(std::span<const std::uint8_t> chunk, DocumentRecord& out);

// The link record at `at`, when the record there has type 'L'.
HeaderFault read_link_record(std::span<const std::uint8_t> chunk, std::size_t at, HeaderRest& out);

// From `at` (the record after the document record): the records passed
// over up to the text record.
HeaderFault read_text_record(std::span<const std::uint8_t> chunk, std::size_t at, HeaderRest& out);

}  // namespace lumo
