/*
 * Keeps a copy of a link record and hands out its entries as handles: the offset of an entry's
 * label in that copy, or 0 for none. Labels and targets are read only once valid() accepts the
 * handle. The legend is built by index instead, after load(): append_labels() adds the labels,
 * then cut_legend() shortens the result.
 */
#include "reader/text/link_table.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "reader/service/byte_order.h"
#include "reader/service/text_helpers.h"

namespace lumo {

bool LinkTable::load(std::span<const std::uint8_t> record) {
  clear();
  // The table is already cleared here, so a record that is too long leaves it empty, without the
  // old links.
  if (record.size() > kLinkTableSize) return false;
  std::copy(record.begin(), record.end(), table_.begin());
  end_ = record.size();
  return true;
}

void LinkTable::clear() {
  table_.fill(0);
  end_ = 0;
}

std::size_t LinkTable::entries_held() const {
  // A partial last entry is dropped: 25 bytes hold (25 - 7) / 9 = 2 entries, with handles 8 and
  // 17.
  return end_ < kLinkEntriesAt ? 0 : (end_ - kLinkEntriesAt) / kLinkEntrySize;
}

bool LinkTable::valid(LinkHandle h) const {
  if (h < kLinkEntriesAt + 1) return false;
  const std::size_t entry = h - 1 - kLinkEntriesAt;
  return entry % kLinkEntrySize == 0 && entry / kLinkEntrySize < entries_held();
}

std::string_view LinkTable::link_label(LinkHandle h) const {
  if (!valid(h)) return {};
  const auto* label = reinterpret_cast<const char*>(table_.data() + h);
  return {label, label[0] == '\0' ? 0u : (label[1] == '\0' ? 1u : 2u)};
}

const std::uint8_t* LinkTable::target(LinkHandle h) const { return valid(h) ? table_.data() + h + 2 : nullptr; }

LinkHandle LinkTable::find_link(std::string_view text) const {
  for (std::size_t i = 0; i < entries_held(); ++i) {
    const auto h = static_cast<LinkHandle>(kLinkEntriesAt + 1 + i * kLinkEntrySize);
    if (prefix_match(link_label(h), text)) return h;
  }
  return 0;
}

LinkHandle LinkTable::next_link(LinkHandle h) const {
  if (empty()) return 0;
  if (h == 0) return find_link("");
  const auto next = static_cast<LinkHandle>(h + kLinkEntrySize);
  return valid(next) ? next : 0;
}

LinkHandle LinkTable::prev_link(LinkHandle h) const {
  LinkHandle before = 0;
  // An h not met on this walk, 0 included, gives the last link reached; the first link gives 0.
  for (LinkHandle x = next_link(0); x != 0 && x != h; x = next_link(x)) before = x;
  return before;
}

std::uint16_t LinkTable::counted_entries() const {
  if (end_ < kLinkEntriesAt) return 0;
  // The smaller number keeps label_bytes(), which does not check its index, within the loaded
  // entries.
  return static_cast<std::uint16_t>(std::min<std::size_t>(get_be16(table_.data() + 5), entries_held()));
}

std::array<std::uint8_t, 2> LinkTable::label_bytes(std::size_t i) const {
  const std::size_t at = kLinkEntriesAt + 1 + i * kLinkEntrySize;
  return {table_[at], table_[at + 1]};
}

namespace {

// The name the legend gives a key label; empty for keys it does not name.
std::string_view key_name(int key) {
  switch (key) {
    case key::Esc:
      return "<Esc>";
    case key::F1:
      return "<F1>";
    case key::F2:
      return "<F2>";
    case key::F3:
      return "<F3>";
    case key::F4:
      return "<F4>";
    default:
      return {};
  }
}

}  // namespace

std::int16_t append_labels(const LinkTable& table, Legend& legend) {
  // Room is kept for the "..." that a long legend gets.
  constexpr std::size_t kLimit = Legend::kCapacity - 3;
  std::int16_t counted = 0;
  bool full = false;
  for (std::size_t i = 0; i < table.counted_entries(); ++i) {
    const auto [b0, b1] = table.label_bytes(i);
    if (b0 != 'Z') ++counted;
    // Once a label does not fit, no later one is added, but counting goes on: setupdoc() turns a
    // text document with a count above 0 into a menu.
    if (full) continue;
    // A key label: high byte b0 - 1, low byte b1 (taken as signed).
    int key = static_cast<std::uint8_t>(b0 - 1) * 256 + b1;
    // A b1 of 200 gives -56, which is below a blank, so the label is looked up by name whatever b0
    // is.
    if (b1 >= 128) key = b1 - 256;
    std::array<char, 8> text{' '};
    std::size_t n = 1;
    if (key < ' ' || (key >= key::FirstExtended && key <= key::LastExtended)) {
      const std::string_view name = key_name(key);
      std::copy(name.begin(), name.end(), text.begin() + 1);
      n += name.size();
    } else {
      text[n++] = static_cast<char>(b0);
      if (b1 != 0) text[n++] = static_cast<char>(b1);
    }
    full = !legend.append({text.data(), n}, kLimit);
  }
  return counted;
}

void cut_legend(Legend& legend) {
  const std::string_view v = legend.view();
  if (v.size() <= 52) return;
  for (std::size_t at : {50u, 49u, 48u}) {
    if (v[at] == ' ') {
      legend.cut(at);
      break;
    }
  }
  legend.append("...");
}

std::optional<int> function_number(const std::uint8_t* target) {
  if (get_be16(target) != kFunctionVolume) return std::nullopt;
  // The low 16 bits hold the number negated: 0xFFFB reads as -5 and gives 5.
  const auto low = static_cast<std::uint16_t>(get_be32(target + 2) & 0xFFFF);
  return -static_cast<int>(static_cast<std::int16_t>(low));
}

}  // namespace lumo
