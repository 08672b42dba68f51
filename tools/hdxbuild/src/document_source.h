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
PlainFile parse_plain_file(std::string_view text, const std::string& file, SourceDiagnostics& diag);

}  // namespace hdx
