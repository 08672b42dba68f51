#include "reader/text/document_header.h"

#include <algorithm>

#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"
#include "reader/text/link_table.h"

namespace lumo {

namespace {

constexpr std::size_t kRecordType = 4;

// The size (L + 4) of the record at `at` when its length field and type
// letter lie in the chunk; 0 when they do not.
std::uint64_t record_size(std::span<const std::uint8_t> chunk, std::size_t at) {
  if (at > chunk.size() || chunk.size() - at < kRecordType + 1) return 0;
  return std::uint64_t{get_be32(chunk.data() + at)} + 4;
}

bool fits(std::span<const std::uint8_t> chunk, std::size_t at, std::uint64_t size) {
  return at <= chunk.size() && size <= chunk.size() - at;
}

}  // namespace

HeaderFault read_document_record(std::span<const std::uint8_t> chunk, DocumentRecord& out) {
  constexpr std::size_t kName = 40;
  const std::uint64_t size = record_size(chunk, kDocRecordAt);
  // The record must hold the fields read from it up to the parent.
  if (size < 16 || !fits(chunk, kDocRecordAt, size)) return HeaderFault::damaged;
  const auto record = chunk.subspan(kDocRecordAt, static_cast<std::size_t>(size));
  out.display = record[5];
  std::copy_n(record.begin() + 10, 6, out.parent.begin());
  out.name.clear();
  if (record.size() > kName) {
    const auto name = record.subspan(kName);
    const auto nul = std::find(name.begin(), name.end(), std::uint8_t{0});
    out.name.assign(name.begin(), nul);
  }
  out.next_record = kDocRecordAt + record.size();
  return HeaderFault::none;
}

HeaderFault read_link_record(std::span<const std::uint8_t> chunk, std::size_t at, HeaderRest& out) {
  out.link_record = 0;
  out.link_record_size = 0;
  const std::uint64_t size = record_size(chunk, at);
  if (size == 0) return HeaderFault::damaged;
  if (chunk[at + kRecordType] != 'L') return HeaderFault::none;
  if (size > kLinkTableSize) return HeaderFault::too_many_links;
  // The record must hold its entry count and lie wholly in the chunk.
  if (size < kLinkEntriesAt || !fits(chunk, at, size)) return HeaderFault::damaged;
  out.link_record = at;
  out.link_record_size = static_cast<std::size_t>(size);
  return HeaderFault::none;
}

HeaderFault read_text_record(std::span<const std::uint8_t> chunk, std::size_t at, HeaderRest& out) {
  constexpr std::size_t kText = 12;
  for (;;) {
    const std::uint64_t size = record_size(chunk, at);
    if (size == 0) return HeaderFault::damaged;
    if (chunk[at + kRecordType] == 'V') {
      // Only the text record's own first 12 bytes belong to the header; its
      // length field is not used.
      if (!fits(chunk, at, kText)) return HeaderFault::damaged;
      out.doc_width = get_be16(chunk.data() + at + 6);
      out.header_length = at + kText;
      return HeaderFault::none;
    }
    if (!fits(chunk, at, size)) return HeaderFault::damaged;
    at += static_cast<std::size_t>(size);
  }
}

}  // namespace lumo
