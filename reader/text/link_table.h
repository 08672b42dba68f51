// The current document's link table: a copy of its link record.
//
//   offset 0   4 bytes   record length L (big-endian); the table ends at L + 4
//          4   1 byte    'L'
//          5   2 bytes   entry count (big-endian; only the legend uses it)
//          7   9 each    entries, as many as fit wholly before offset L + 4
//
//   entry  0   1 byte    not read
//          1   2 bytes   label b0 b1 (b1 = 0 for a one-character label)
//          3   2 bytes   target volume (big-endian); 0xFFFF: a function
//          5   4 bytes   target document offset (big-endian); for a
//                        function, minus its number in the low 16 bits
//
// A link handle is the offset of an entry's label in the table (8 + 9 * i);
// 0 names no entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "reader/text/legend.h"

namespace lumo {

inline constexpr std::size_t kLinkTableSize = 512;
inline constexpr std::size_t kLinkEntrySize = 9;
inline constexpr std::size_t kLinkEntriesAt = 7;
inline constexpr std::uint16_t kFunctionVolume = 0xFFFF;

using LinkHandle = std::uint16_t;

class LinkTable {
 public:
  // Copies a link record of at most 512 bytes; false (and no links) when it is larger.
  bool load(std::span<const std::uint8_t> record);
  void clear();
  bool empty() const { return end_ == 0; }

  // The first entry whose label begins with the text (A-Z folded); 0 when none.
  LinkHandle find_link(std::string_view text) const;
  LinkHandle next_link(LinkHandle h) const;
  LinkHandle prev_link(LinkHandle h) const;
  // The label's text (one or two characters); empty for handle 0.
  std::string_view link_label(LinkHandle h) const;
  // The six target bytes (volume, offset) of the entry.
  const std::uint8_t* target(LinkHandle h) const;

  // The entry count of the record, limited to the entries it holds.
  std::uint16_t counted_entries() const;
  // The label bytes of entry i (0-based), i < counted_entries().
  std::array<std::uint8_t, 2> label_bytes(std::size_t i) const;

  std::span<const std::uint8_t> bytes() const { return {table_.data(), end_}; }

 private:
  std::size_t entries_held() const;
  bool valid(LinkHandle h) const;

  std::array<std::uint8_t, kLinkTableSize> table_{};
  std::size_t end_ = 0;  // L + 4, or 0 when there are no links
};

// Adds the labels of the table's counted entries to the legend (a blank,
// then the key's name or the label); the number of labels not beginning
// with "Z".
std::int16_t append_labels(const LinkTable& table, Legend& legend);

// A legend of more than 52 characters is ended at the blank at 50, 49 or 48
// (the first found) and then gets "..." in every case.
void cut_legend(Legend& legend);

// The function number of a function target (volume 0xFFFF: minus the low 16
// bits of its offset); nothing for a document target.
std::optional<int> function_number(const std::uint8_t* target);

}  // namespace lumo
