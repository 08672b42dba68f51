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

// Keys and checksums in base64 or hex (a few manual pages hold them) do not
// compress in the packed format, whose chunks must shrink: a line with a
// word this long is left out.
constexpr std::size_t kLongestWord = 40;

bool has_long_word(const std::string& line) {
  std::size_t word = 0;
  for (char c : line) {
    word = c == ' ' ? 0 : word + 1;
    if (word >= kLongestWord) return true;
  }
  return false;
}

}  // namespace

std::string document_text(std::size_t bytes) {
  const std::vector<std::uint8_t> corpus = make_corpus(bytes);
  std::string out;
  out.reserve(bytes + 64);
  out += std::string(kTopMarker) + "\n";
  std::string line;
  const std::string end_line = std::string(kEndMarker) + "\n";
  // The lines left out are made up for from the corpus's start again (at
  // most a few times round, whatever the corpus holds).
  for (std::size_t n = 0; out.size() + line.size() + end_line.size() < bytes && n < 4 * corpus.size(); ++n) {
    const std::uint8_t c = corpus[n % corpus.size()];
    if (c == '\n' || line.size() == kMaxLine) {
      if (hidden_by_reader(line)) line.insert(line.begin(), ' ');
      if (!has_long_word(line)) {
        out += line;
        out += '\n';
      }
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
