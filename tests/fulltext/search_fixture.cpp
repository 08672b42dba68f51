#include "tests/fulltext/search_fixture.h"

#include <cstdio>

namespace fulltext_test {

std::filesystem::path write(const hdx::Library& lib, const probe::TempDir& dir) {
  hdx::write_library(lib, dir.path(), {.base_name = "lumo", .trailer = false});
  return dir.path() / "lumo.cfg";
}

std::string describe(const fulltext::SearchResults& r) {
  std::string out = "matched " + std::to_string(r.matched) + " of " + std::to_string(r.documents) + "\n";
  for (const auto& h : r.hits) {
    char score[32];
    std::snprintf(score, sizeof score, "%.17g", h.score);
    out += h.title + " @" + (h.key.kind == fulltext::DocumentKey::Kind::PlainFile
                                  ? h.key.file
                                  : std::to_string(h.key.volume) + ":" + std::to_string(h.key.offset));
    out += std::string(h.title_hit ? " title" : "") + (h.user_copy ? " user" : "") + " " + score;
    out += h.line ? " line " + std::to_string(*h.line) + " \"" + h.line_text + "\"" : " no line";
    out += "\n";
  }
  return out;
}

std::string titles(const fulltext::SearchResults& r) {
  std::string out;
  for (const auto& h : r.hits) out += (out.empty() ? "" : " ") + h.title;
  return out;
}

}  // namespace fulltext_test
