// The corpus made fit to be one document of the reader and one file for a
// pager: lines the reader would hide or take as the end of the text are
// indented by a blank, long lines are cut, and marker lines frame the text so
// that a harness knows when the top and the end are on the screen.
#pragma once

#include <cstddef>
#include <string>

namespace perf {

inline constexpr const char* kTopMarker = "LUMOPERF-TOP-OF-TEXT";
inline constexpr const char* kEndMarker = "LUMOPERF-END-OF-TEXT";

// About `bytes` of text of whole lines: the top marker line, corpus lines,
// the end marker line.
std::string document_text(std::size_t bytes);

}  // namespace perf
