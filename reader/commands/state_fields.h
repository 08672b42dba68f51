// The fields of the lines of the reader's state files: tab-separated, each
// line one record. Shared by the bookmarks and the saved place, which name a
// document the same way:
//
//   V<TAB>volume<TAB>offset<TAB><TAB>name     a library document and its name
//   F<TAB>0<TAB>0<TAB>file<TAB>name           a plain file
//
// What is read is outside input: every number is checked against its range,
// every text against its length, before it is used.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "reader/service/docid.h"

namespace lumo {

struct StateFields {
  static constexpr std::size_t kMaxText = 200;  // longest name or title kept
  static constexpr std::size_t kDocumentFields = 5;

  // The text as one field: tabs, line ends and other control bytes become
  // blanks, cut to kMaxText.
  static std::string clean(std::string_view text);
  // The line split at its tabs into exactly out.size() fields; false for
  // more or fewer.
  static bool split(std::string_view line, std::span<std::string_view> out);
  // A decimal number of at most ten digits, no sign, not above max.
  static bool number(std::string_view text, std::uint64_t max, std::uint64_t& out);
  // The same for a number that may be -1 (as "-1").
  static bool number_or_none(std::string_view text, std::uint64_t max, std::int64_t& out);

  // The document's five fields (no tab after the last).
  static std::string document(const DocId& doc, std::string_view name);
  // The document of five fields; false when any is not one we write.
  static bool document(std::span<const std::string_view> fields, DocId& doc, std::string& name);
};

}  // namespace lumo
