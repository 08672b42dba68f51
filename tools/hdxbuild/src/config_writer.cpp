/*
 * Turns a library description into the text of its configuration file. config_text writes the
 * library's entry and keys, then one block for each domain, while its helpers add to the same
 * string: word converts and quotes a name, line checks the length and ends the line, keys writes
 * an optional key block. A BuildError leaves by exception, so a partial text is never returned.
 */
#include "config_writer.h"

#include "document_encoder.h"

namespace hdx {
namespace {

constexpr std::size_t kMaxLine = 127;

std::string word(const std::string& utf8, const std::string& where) {
  const std::string w = to_cp437(utf8, where);
  const bool quote = w.empty() || w.find(' ') != std::string::npos || w.front() == '"';
  if (!quote) return w;
  // A name that starts with a double quote ends up here even without blanks, while a"b is written
  // bare.
  if (w.find('"') != std::string::npos)
    throw BuildError(where + "a name with blanks cannot also hold a double quote: " + utf8);
  return '"' + w + '"';
}

void line(std::string& out, const std::string& text, const std::string& where) {
  // The CR LF added below is not counted, so a text of exactly 127 bytes passes.
  if (text.size() > kMaxLine)
    throw BuildError(where + "configuration line longer than 127 characters: " + text);
  out += text + "\r\n";
}

void keys(std::string& out, const std::vector<KeyBinding>& list) {
  if (list.empty()) return;
  line(out, "keydefs", "");
  for (const KeyBinding& k : list) {
    const std::string where = place_of(k.origin, 0, "key " + key_name(k.key));
    line(out, std::to_string(k.key) + " " + word(k.doc, where), where);
  }
  line(out, "endkeydefs", "");
}

}  // namespace

std::string config_text(const Library& lib) {
  std::string out;
  const std::string where = place_of(lib.origin, 0, "library");
  line(out, "Config", where);
  line(out, "entry " + word(lib.entry, where), where);
  keys(out, lib.keys);
  for (const Domain& d : lib.domains) {
    const std::string dw = place_of(d.origin, 0, "domain '" + d.name + "'");
    line(out, "domain " + word(d.name, dw), dw);
    line(out, "entry " + word(d.entry, dw), dw);
    keys(out, d.keys);
    if (!d.volumes.empty()) {
      line(out, "volumes", dw);
      for (const Volume& v : d.volumes) {
        const std::string vw = place_of(v.origin, 0, "volume " + std::to_string(v.number));
        line(out, std::to_string(v.number) + " " + word(v.file, vw), vw);
      }
      line(out, "endvolumes", dw);
    }
    line(out, "enddomain", dw);
  }
  line(out, "endconfig", where);
  return out;
}

}  // namespace hdx
