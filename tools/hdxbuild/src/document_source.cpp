// Document and plain-file sources: "key: value" header lines, a line "---",
// then the text.
#include "document_source.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "document_encoder.h"
#include "hdx/cp437.h"

namespace hdx {
namespace {

// Turns source text into a Document or a PlainFile, gathering faults in single header fields but
// throwing at once when the header has no end or no name. The text is cleaned, then split into
// fields and a body that still points into the cleaned string, so that string has to live until
// the body is copied out. The fields are parsed one by one in header order; the body comes last,
// because they decide whether it stays raw and what becomes of its tabs.
struct Field {
  std::string key;    // "name", "link A", "record X"
  std::string value;  // trimmed
  int line = 0;
};

// The header's fields and the text after "---", a view into the cleaned
// source it was split from.
struct SourceFile {
  std::vector<Field> fields;
  std::string_view body;
  int body_line = 0;
};

// A carriage return is dropped only at the end, so header lines ending in CR LF parse like those
// ending in LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& message) {
  throw BuildError(file + ":" + std::to_string(line) + ": " + message);
}

SourceFile split(std::string_view text, const std::string& file) {
  SourceFile out;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const auto nl = text.find('\n');
    const std::string_view raw = text.substr(0, nl);
    // On a last line without a line feed nl is npos, and nl + 1 would wrap to 0: nothing would be
    // removed and the loop would not end.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    const std::string_view l = trim(raw);
    // The first such line ends the loop, so later "---" lines and lines starting with # in the
    // body are plain text.
    if (l == "---") {
      out.body = text;
      out.body_line = line + 1;
      return out;
    }
    if (l.empty() || l.front() == '#') continue;
    // The first colon ends the key, so a value may hold more of them: "name: Cats: a list" gives
    // the value "Cats: a list".
    const auto colon = l.find(':');
    if (colon == std::string_view::npos)
      fail(file, line, "header lines are \"key: value\" (end the header with a line \"---\")");
    std::string key(trim(l.substr(0, colon)));
    // Collapse the blanks between "link" and its label.
    if (auto blank = key.find_first_of(" \t"); blank != std::string::npos)
      key = key.substr(0, blank) + " " + std::string(trim(std::string_view(key).substr(blank)));
    out.fields.push_back({key, std::string(trim(l.substr(colon + 1))), line});
  }
  fail(file, line, "no line \"---\" ends the header");
}

std::vector<uint8_t> parse_hex(const Field& f, const std::string& file) {
  std::vector<uint8_t> bytes;
  std::string_view s = f.value;
  while (!(s = trim(s)).empty()) {
    const auto end = s.find_first_of(" \t");
    std::string_view tok = s.substr(0, end);
    // The token has to leave s before its 0x is cut off; afterwards tok.size() would be 2 too
    // small, and "0x2f" would leave "2f" to be read again.
    s.remove_prefix(tok.size());
    if (tok.substr(0, 2) == "0x") tok.remove_prefix(2);
    unsigned v = 0;
    auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v, 16);
    // Two digits at most keep v within a byte, and the test of p refuses a token read only in
    // part, such as "1g". An empty value skips the loop and gives no bytes.
    if (tok.empty() || tok.size() > 2 || ec != std::errc() || p != tok.data() + tok.size())
      fail(file, f.line, "\"" + f.key + "\" takes bytes in hexadecimal, such as 01 2f ff");
    bytes.push_back(uint8_t(v));
  }
  return bytes;
}

bool parse_yes(const Field& f, const std::string& file) {
  if (f.value == "yes" || f.value == "true") return true;
  if (f.value == "no" || f.value == "false") return false;
  fail(file, f.line, "\"" + f.key + "\" is yes or no");
}

unsigned long parse_number(std::string_view s, unsigned long max, const Field& f, const std::string& file) {
  int base = 10;
  if (s.substr(0, 2) == "0x") {
    s.remove_prefix(2);
    base = 16;
  }
  unsigned long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The limit is inclusive, and callers that narrow the result rely on it: with 0xFFFF as max, the
  // cast to uint16_t loses nothing.
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v > max)
    fail(file, f.line, "\"" + f.key + "\" needs a number from 0 to " + std::to_string(max));
  return v;
}

Target parse_target(const Field& f, const std::string& file) {
  const std::string& v = f.value;
  if (v.empty()) fail(file, f.line, "\"" + f.key + "\" needs a document name, exit() or previous()");
  if (v == "exit()") return Target::exit();
  if (v == "previous()") return Target::previous();
  if (v.substr(0, 4) == "raw(" && v.back() == ')') {
    // Five is the length of "raw(" and ")" together: "raw(1,0x20)" has 11 characters, so inner is
    // the 6 of "1,0x20", giving volume 1 and offset 32.
    const std::string inner = v.substr(4, v.size() - 5);
    const auto comma = inner.find(',');
    if (comma == std::string::npos) fail(file, f.line, "write raw(volume,offset)");
    const auto vol = parse_number(trim(std::string_view(inner).substr(0, comma)), 0xFFFF, f, file);
    const auto off = parse_number(trim(std::string_view(inner).substr(comma + 1)), 0xFFFFFFFFul, f, file);
    return Target::raw(uint16_t(vol), uint32_t(off));
  }
  return Target(v);
}

// The body as code page 437 bytes, kept exactly (for "raw: yes").
std::string raw_body(const SourceFile& src, const std::string& file) {
  std::string out;
  std::string_view rest = src.body;
  for (int line = src.body_line; !rest.empty(); ++line) {
    const auto nl = rest.find('\n');
    // The line feed stays in the piece, so the pieces cover the whole body, while each call can
    // pass the place of its own line.
    const std::string_view piece = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
    rest.remove_prefix(piece.size());
    out += to_cp437(piece, file + ":" + std::to_string(line) + ": ");
  }
  return out;
}

// "name bytes: 20 41 20": a name in code page 437 bytes, for one that a
// "name:" line cannot hold.
std::string name_of_bytes(const Field& f, const std::string& file) {
  const std::vector<uint8_t> bytes = parse_hex(f, file);
  // The extractor reads a stored name up to its first zero byte, so a name holding one would come
  // back cut short.
  if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) fail(file, f.line, "a name holds no byte 00");
  return cp437_to_utf8(std::string(bytes.begin(), bytes.end()));
}

Kind parse_kind(const Field& f, const std::string& file) {
  if (f.value == "text") return Kind::Text;
  if (f.value == "menu") return Kind::Menu;
  if (f.value == "index") return Kind::Index;
  if (f.value == "list") return Kind::List;
  fail(file, f.line, "kind is text, menu, index or list (\"" + f.value + "\")");
}

// Runs one header field's parsing; a fault in it is noted and the next
// field is read, so that one run names every faulty field.
template <typename Body>
void field(SourceDiagnostics& diag, Body&& body) {
  // Only BuildError is caught; other exceptions still end the parse. The callers store a value
  // after its parsing succeeds, so a faulty field changes nothing.
  try {
    body();
  } catch (const BuildError& e) {
    diag.error(e.what());
  }
}

// The text of a document or plain file that is not raw: tabs expanded,
// unless the header says "tabs: keep".
std::string body_text(const SourceFile& src, bool keep_tabs, SourceDiagnostics& diag) {
  std::string text(src.body);
  if (!keep_tabs) diag.tabs(expand_tabs(text));
  return text;
}

// "tabs: keep" stores tabs as they stand; "tabs: expand" (the default)
// turns them into blanks. True for keep.
bool parse_tabs(const Field& f, const std::string& file) {
  if (f.value == "keep") return true;
  if (f.value == "expand") return false;
  fail(file, f.line, "\"tabs\" is keep or expand");
}

}  // namespace

Document parse_document_file(std::string_view text, const std::string& file, SourceDiagnostics& diag) {
  const std::string cleaned = clean_source_text(text, file, diag);
  const SourceFile src = split(cleaned, file);
  Document doc;
  doc.origin = {file, 1};
  doc.body_line = src.body_line;
  bool raw = false;
  bool keep_tabs = false;
  bool named = false;
  for (const Field& f : src.fields)
    field(diag, [&] {
      const std::string at = file + ":" + std::to_string(f.line) + ": ";
      if (f.key == "name" || f.key == "name bytes") {
        // One flag serves both spellings, so "name" beside "name bytes" is refused like two "name"
        // lines, and the first one read stays.
        if (named) fail(file, f.line, "a document has one name (the format holds one name per document)");
        doc.name = f.key == "name" ? f.value : name_of_bytes(f, file);
        doc.origin.line = f.line;
        named = true;
      } else if (f.key == "kind") {
        doc.kind = parse_kind(f, file);
      } else if (f.key == "parent") {
        doc.parent = parse_target(f, file);
        doc.parent_line = f.line;
      } else if (f.key == "width") {
        doc.width = uint16_t(parse_number(f.value, 0xFFFF, f, file));
      } else if (f.key.substr(0, 5) == "link ") {
        try {
          doc.links.push_back({Label(f.key.substr(5)), parse_target(f, file), f.line});
        } catch (const BuildError& e) {
          throw BuildError(at + e.what());
        }
      } else if (f.key.substr(0, 7) == "record ") {
        // split has left exactly one blank after "record", so the type begins at index 7 however
        // many blanks the source had.
        const std::string type = f.key.substr(7);
        if (type.size() != 1) fail(file, f.line, "a record has a one-letter type: \"record X: 01 02\"");
        // Links and records add up in header order, whereas a repeated kind, parent or width
        // replaces the earlier one.
        doc.records.push_back({type[0], parse_hex(f, file)});
      } else if (f.key == "status") {
        const auto b = parse_hex(f, file);
        if (b.size() != 6) fail(file, f.line, "status takes six bytes");
        std::copy(b.begin(), b.end(), doc.status.begin());
      } else if (f.key == "deleted") {
        doc.deleted = parse_yes(f, file);
      } else if (f.key == "raw") {
        raw = parse_yes(f, file);
      } else if (f.key == "header bytes") {
        doc.stored_header = parse_hex(f, file);
      } else if (f.key == "unlinked lines") {
        doc.unlinked_lines = parse_yes(f, file);
      } else if (f.key == "tabs") {
        keep_tabs = parse_tabs(f, file);
      } else if (f.key == "link") {
        // Reached when the label is missing: trimming turns "link : Cats" into the key "link",
        // without the blank that the test for "link " needs.
        fail(file, f.line, "write a link as \"link LABEL: target\", for example \"link A: Cats\"");
      } else {
        fail(file, f.line, "unknown header field \"" + f.key + "\"");
      }
    });
  if (!named) fail(file, 1, "the header has no \"name:\" line");
  // With "raw: yes" the tabs setting has no effect, since raw_body does not expand them.
  if (raw)
    doc.raw_text = raw_body(src, file);
  else
    doc.text = body_text(src, keep_tabs, diag);
  return doc;
}

PlainFile parse_plain_file(std::string_view text, const std::string& file, SourceDiagnostics& diag) {
  const std::string cleaned = clean_source_text(text, file, diag);
  const SourceFile src = split(cleaned, file);
  PlainFile pf;
  pf.origin = {file, 1};
  pf.body_line = src.body_line;
  bool raw = false;
  bool keep_tabs = false;
  bool named = false;
  for (const Field& f : src.fields)
    field(diag, [&] {
      if (f.key == "file") {
        pf.name = f.value;
        pf.origin.line = f.line;
        named = true;
      } else if (f.key == "kind") {
        // Checked first, because the next line would take any other word for plain.
        if (f.value != "plain" && f.value != "contents") fail(file, f.line, "a plain file's kind is plain or contents");
        pf.contents = f.value == "contents";
      } else if (f.key == "title") {
        pf.title = f.value;
      } else if (f.key == "endline") {
        pf.end_line = parse_yes(f, file);
      } else if (f.key == "raw") {
        raw = parse_yes(f, file);
      } else if (f.key == "tabs") {
        keep_tabs = parse_tabs(f, file);
      } else {
        fail(file, f.line, "unknown header field \"" + f.key + "\" for a plain file");
      }
    });
  if (!named) fail(file, 1, "the header has no \"file:\" line");
  if (raw)
    pf.raw_text = raw_body(src, file);
  else
    pf.text = body_text(src, keep_tabs, diag);
  return pf;
}

// The extractor asks this before naming a target and gives the target's place instead when it
// fails. " Cats" fails, since split would trim it to "Cats"; a colon is fine, because split cuts
// at the first one.
bool header_value_holds(std::string_view value) {
  return trim(value) == value && value.find_first_of("\r\n") == std::string_view::npos;
}

Document parse_document_file(std::string_view text, const std::string& file) {
  SourceDiagnostics diag;
  Document doc = parse_document_file(text, file, diag);
  // Faulty fields were passed over, so doc may be incomplete and must not be returned before this
  // check.
  diag.throw_if_failed();
  return doc;
}

PlainFile parse_plain_file(std::string_view text, const std::string& file) {
  SourceDiagnostics diag;
  PlainFile pf = parse_plain_file(text, file, diag);
  diag.throw_if_failed();
  return pf;
}

}  // namespace hdx
