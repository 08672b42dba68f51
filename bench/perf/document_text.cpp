#include "bench/perf/document_text.h"

#include "bench/perf/corpus.h"

namespace perf {

namespace {

constexpr std::size_t kMaxLine = 200;

// Format lines (".F") are never shown and end lines (".Q", "/q") end the
// text; a pager shows both, so they get a blank in front in both files.
bool hidden_by_reader(const std::string& line) {
  if (line.size() < 2) return false;
  if (line[0] == '.' && line[1] == 'F') return true;
  return (line[0] == '.' || line[0] == '/') && (line[1] == 'Q' || line[1] == 'q');
}

}  // namespace

std::string document_text(std::size_t bytes) {
  const std::vector<std::uint8_t> corpus = make_corpus(bytes);
  std::string out;
  out.reserve(bytes + 64);
  out += std::string(kTopMarker) + "\n";
  std::string line;
  const std::string end_line = std::string(kEndMarker) + "\n";
  for (std::uint8_t c : corpus) {
    if (out.size() + line.size() + end_line.size() >= bytes) break;
    if (c == '\n' || line.size() == kMaxLine) {
      if (hidden_by_reader(line)) line.insert(line.begin(), ' ');
      out += line;
      out += '\n';
      line.clear();
      if (c == '\n') continue;
    }
    // NUL and the reader's own line-ending controls would cut the line short
    // on one side only.
    line += (c == 0 || c == '\r') ? ' ' : static_cast<char>(c);
  }
  out += end_line;
  return out;
}

}  // namespace perf
