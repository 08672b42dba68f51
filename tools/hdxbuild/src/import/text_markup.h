// Text from outside made safe for the reader's screen markup. The reader
// shows "[" and "]" as the edges of highlighted text, takes "\" as an escape,
// 0xFA (a middle dot) as a blank, and ends a shown line at control
// characters; a line that begins with ".Q" or "/q" ends the document and one
// that begins with ".F" is never shown. Imported text is first folded into
// code page 437, then written so that every character shows as itself.
#pragma once

#include <string>
#include <string_view>

#include "hdx/cp437_fold.h"

namespace hdx {

// One line (no line feed) of outside UTF-8 in the reader's markup: folded to
// code page 437, markup characters escaped, control characters dropped.
// Tabs must have been expanded before.
std::string display_text(std::string_view utf8, FoldCounts& counts);

// The same text between highlight brackets (empty text stays empty).
std::string highlighted(std::string_view utf8, FoldCounts& counts);

// Columns a line of markup takes on the screen: an escape shows one cell for
// two bytes, a highlight bracket a blank cell; a link mark placeholder
// (see linked_text.h) counts as four cells.
std::size_t shown_width(std::string_view markup);

// A line that the reader would take as an end or format line is escaped
// ("\.Q"), so that it shows as written.
std::string guard_line_start(std::string line);

// Tabs to blanks at stops of 8 columns (counted in characters).
std::string expand_tabs(std::string_view utf8);

// Bytes that are not UTF-8 are read as Latin-1, so that any text file has a
// readable form.
std::string as_utf8(std::string_view bytes);

// The letters A to Z made small, as file names and anchors are compared.
std::string lower_ascii(std::string s);

}  // namespace hdx
