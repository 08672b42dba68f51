// Parsing one document or plain-file source with its faults gathered: each
// faulty header field is noted and the rest still read; a file that cannot
// be read at all (no header end, no name) throws BuildError.
#pragma once

#include <string>
#include <string_view>

#include "hdx/library.h"
#include "source_diagnostics.h"

namespace hdx {

Document parse_document_file(std::string_view text, const std::string& file, SourceDiagnostics& diag);

// Whether "key: value" gives back exactly this value: the header trims
// blanks and tabs at its ends and holds no line end.
bool header_value_holds(std::string_view value);
PlainFile parse_plain_file(std::string_view text, const std::string& file, SourceDiagnostics& diag);

}  // namespace hdx
