#include "document_encoder.h"

#include <algorithm>
#include <cstring>

#include "hdx/cp437.h"

namespace hdx {
namespace {

constexpr int kMaxLevel = 9;              // the Search Buffer's level table holds 0..9
constexpr std::size_t kMaxLinks = 56;     // 7 + 9 x 56 = 511 bytes
constexpr std::size_t kMaxNameBytes = 63;  // the 64-byte directory buffer with the NUL
constexpr std::size_t kSearchFill = 3796;  // the Search Buffer takes a line while at most this full
constexpr std::size_t kSearchTitle = 25;   // "[Index Search Buffer]" CR LF CR LF
constexpr std::size_t kSearchEnd = 4;      // ".Q" CR LF

void put_be16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
void put_be32(std::vector<uint8_t>& b, uint32_t v) {
  put_be16(b, uint16_t(v >> 16));
  put_be16(b, uint16_t(v));
}
void set_be32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 24);
  b[at + 1] = uint8_t(v >> 16);
  b[at + 2] = uint8_t(v >> 8);
  b[at + 3] = uint8_t(v);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  lines.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Where a line's hidden target begins (0x1F or CR), or the line's size. A
// plain loop: find_first_of looks each byte up in the set with a call.
std::size_t target_mark(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] == '\x1F' || line[i] == '\r') return i;
  return line.size();
}

bool selectable(std::string_view line) {
  const auto b = line.empty() ? 0u : unsigned(static_cast<unsigned char>(line[0]));
  return b == 0x1E || (b > 0x20 && b != '[');
}

// A selectable line needs a 0x1F or CR followed by the target digits.
bool has_target(std::string_view line) {
  const std::size_t at = target_mark(line);
  return at + 1 < line.size() && line[at + 1] >= '0' && line[at + 1] <= '9';
}

// The Search Buffer's outline level: blanks after the first four bytes / 5
// (lines of fewer than 7 bytes with their CR LF are level 0).
int outline_level(std::string_view line_with_crlf) {
  if (line_with_crlf.size() < 7) return 0;
  std::size_t n = 0;
  while (4 + n < line_with_crlf.size() && line_with_crlf[4 + n] == ' ') ++n;
  return int(n / 5);
}

bool is_format_line(std::string_view l) { return l.size() >= 2 && l[0] == '.' && l[1] == 'F'; }
bool is_end_line(std::string_view l) {
  return l.size() >= 2 && (l[0] == '.' || l[0] == '/') && (l[1] == 'Q' || l[1] == 'q');
}

struct Layout {
  std::vector<uint8_t> bytes;
  std::size_t header_length = 0;
  std::vector<std::size_t> line_start;  // offsets of the text lines in bytes
};

// The line of the source at a byte offset of the stored document.
int source_line_at(const PreparedDocument& doc, const Layout& lay, std::size_t offset) {
  if (doc.raw && doc.source->body_line && offset >= lay.header_length) {
    // A raw text's source lines are its lines, each to its line feed.
    const auto text = lay.bytes.begin() + long(lay.header_length);
    const auto at = lay.bytes.begin() + long(std::min(offset, lay.bytes.size()));
    return doc.source->body_line + int(std::count(text, at, uint8_t('\n')));
  }
  const std::size_t count = doc.has_whole_text() ? lay.line_start.size() : doc.lines.size();
  if (count == 0 || lay.line_start.empty()) return doc.source ? doc.source->body_line : 0;
  auto it = std::upper_bound(lay.line_start.begin(), lay.line_start.end(), offset);
  const std::size_t i = it == lay.line_start.begin() ? 0 : std::size_t(it - lay.line_start.begin()) - 1;
  if (i >= count) return 0;
  if (!doc.has_whole_text()) return doc.lines[i].line;
  return doc.source->body_line ? doc.source->body_line + int(i) : 0;
}

[[noreturn]] void fail(const PreparedDocument& doc, int line, const std::string& message) {
  throw BuildError(place_of(doc.source->origin, line, doc.where) + message);
}

// The reader cuts a document into chunks of whole lines of at most 4096
// bytes, the first holding the whole header.
void check_chunks(const PreparedDocument& doc, const Layout& lay) {
  const std::size_t total = lay.bytes.size();
  std::size_t start = 0;
  if (lay.header_length > kTextBufferSize)
    fail(doc, 0, "the header is " + std::to_string(lay.header_length) +
                     " bytes; it must lie in the first 4096 bytes (fewer links or records)");
  while (total - start > kTextBufferSize) {
    std::size_t cut = start + kTextBufferSize;  // just after the chunk's last line feed
    while (cut > start && lay.bytes[cut - 1] != '\n') --cut;
    if (start == 0 && cut <= lay.header_length)
      fail(doc, source_line_at(doc, lay, lay.header_length),
           "the header and the first line together are longer than 4096 bytes");
    if (cut == start)
      fail(doc, source_line_at(doc, lay, start),
           "line longer than a text buffer holds (at most 4094 characters before CR LF)");
    start = cut;
  }
}

void check_lines(const PreparedDocument& doc, const Layout& lay) {
  const bool lists = doc.kind == Kind::Index || doc.kind == Kind::List;
  if (!lists || (doc.kind == Kind::List && doc.source->unlinked_lines)) return;  // nothing to check
  const std::string_view text(reinterpret_cast<const char*>(lay.bytes.data()), lay.bytes.size());
  std::vector<std::string_view> lines;  // with their CR LF
  std::vector<std::size_t> starts;
  for (std::size_t p = lay.header_length; p < text.size();) {
    auto nl = text.find('\n', p);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(p, end - p));
    starts.push_back(p);
    p = end;
  }
  auto line_of = [&](std::size_t i) { return source_line_at(doc, lay, starts[i]); };
  std::size_t first = 0;  // the first shown line
  while (first < lines.size() && is_format_line(lines[first])) ++first;
  std::size_t end = first;  // the readable text ends at the end line
  while (end < lines.size() && !is_end_line(lines[end])) ++end;

  if (!doc.source->unlinked_lines) {
    for (std::size_t i = first; i < end; ++i) {
      std::string_view l = lines[i];
      if (!l.empty() && l.back() == '\n') l.remove_suffix(1);
      if (selectable(l) && !has_target(l))
        fail(doc, line_of(i),
             "this line can be selected in an index or list but leads nowhere; begin it with a blank "
             "or \"[\", or write it as an entry \"- text -> document\" (the header line \"unlinked lines: yes\" "
             "keeps such lines)");
    }
  }
  if (doc.kind != Kind::Index) return;

  // The index search copies the header and leading format lines, a title,
  // the lines of the outline (rolled back where they lead to no hit) and an
  // end line, into one text buffer.
  const std::size_t head = starts.empty() || first >= starts.size() ? lay.bytes.size() : starts[first];
  if (head + kSearchTitle > kSearchFill)
    fail(doc, 0, "the header is too long for the Search Buffer of an index search");
  std::size_t k = first;
  while (k < end && (lines[k][0] == '[' || lines[k][0] == '\r' || lines[k].size() < 2 || lines[k][1] != ' ')) ++k;
  if (k == end) return;
  if (outline_level(lines[k]) != 0)
    fail(doc, line_of(k), "the first line of the index outline must be at level 0 (at most four leading blanks)");
  std::size_t filled = head + kSearchTitle;
  int prev_level = 0;
  for (std::size_t i = k; i < end; ++i) {
    const int level = outline_level(lines[i]);
    if (level > kMaxLevel) fail(doc, line_of(i), "index outline deeper than level 9");
    if (level > prev_level + 1)
      fail(doc, line_of(i), "index entry more than one level deeper than the line before it");
    prev_level = level;
    const std::size_t before = std::min(filled, kSearchFill);
    if (before + lines[i].size() + kSearchEnd > kTextBufferSize)
      fail(doc, line_of(i), "index line too long for the Search Buffer (" + std::to_string(lines[i].size()) +
                                " bytes where " + std::to_string(kTextBufferSize - kSearchEnd - before) +
                                " fit)");
    filled += lines[i].size();
  }
}

// Each line of a text as split_lines cuts it (to its LF, without a CR
// before it), to `f`.
template <typename F>
void for_each_line(std::string_view text, const F& f) {
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
}

struct TextMeasure {
  std::size_t size = 0;  // with each line's CR LF
  uint16_t width = 0;    // the longest shown line
};

// The size and width of a text whose lines stand as they are. A line is
// shown up to its first 0x1F or CR; a text holding neither (as most do)
// needs no look into its lines for them.
TextMeasure measure_whole_text(std::string_view text) {
  const bool marks = text.find('\x1F') != std::string_view::npos || text.find('\r') != std::string_view::npos;
  TextMeasure m;
  std::size_t w = 0;
  for_each_line(text, [&](std::string_view line) {
    m.size += line.size() + 2;
    w = std::max(w, marks ? target_mark(line) : line.size());
  });
  m.width = uint16_t(std::min<std::size_t>(0xFFFF, w));
  return m;
}

// Each line of the text followed by CR LF, into `out` (room for `size`
// bytes); `line_start` gets each line's offset from `base`.
void put_whole_text(std::string_view text, char* out, std::size_t base, std::vector<std::size_t>* line_start) {
  char* const begin = out;
  for_each_line(text, [&](std::string_view line) {
    if (line_start) line_start->push_back(base + std::size_t(out - begin));
    std::memcpy(out, line.data(), line.size());
    out += line.size();
    *out++ = '\r';
    *out++ = '\n';
  });
}

std::string encode_whole_text(std::string_view text, uint16_t* width, std::vector<std::size_t>* line_start) {
  const TextMeasure m = measure_whole_text(text);
  std::string out(m.size, '\0');
  put_whole_text(text, out.data(), 0, line_start);
  if (width) *width = m.width;
  return out;
}

}  // namespace

std::optional<EntrySyntax> parse_entry(std::string_view line) {
  EntrySyntax e;
  while (e.indent < line.size() && line[e.indent] == ' ') ++e.indent;
  std::string_view rest = line.substr(e.indent);
  if (rest != "-" && rest.substr(0, 2) != "- ") return std::nullopt;
  rest.remove_prefix(1);
  const auto arrow = rest.rfind(" ->");
  if (arrow != std::string_view::npos && (arrow + 3 == rest.size() || rest[arrow + 3] == ' ')) {
    e.target = trim(rest.substr(arrow + 3));
    rest = rest.substr(0, arrow);
  }
  e.text = trim(rest);
  return e;
}

bool has_unlinked_line(std::string_view text) {
  bool shown = false;  // past the leading format lines
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view l = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!shown && is_format_line(l)) continue;
    shown = true;
    if (is_end_line(l)) return false;
    if (selectable(l) && !has_target(l)) return true;
  }
  return false;
}

std::string place_of(const Origin& origin, int line, const std::string& fallback) {
  if (origin.file.empty()) return fallback + ": ";
  return origin.file + ":" + std::to_string(line > 0 ? line : origin.line) + ": ";
}

std::string to_cp437(std::string_view utf8, const std::string& where_prefix) {
  int column = 0;
  auto r = utf8_to_cp437(utf8, &column);
  if (!r)
    throw BuildError(where_prefix + "character " + std::to_string(column) +
                     " is not valid UTF-8 or has no place in code page 437");
  return *r;
}

// A link's target, once its label is known to be the document's only one.
TargetRef prepare_link(const Document& doc, std::size_t i, const std::string& where, const Resolver& resolve) {
  const Link& l = doc.links[i];
  const std::string at = place_of(doc.origin, l.line, where);
  auto fold = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
  for (std::size_t j = 0; j < i; ++j) {
    const Label& o = doc.links[j].label;
    if (!l.label.is_key() && !o.is_key() && fold(o.b0) == fold(l.label.b0) && fold(o.b1) == fold(l.label.b1))
      throw BuildError(at + "label " + l.label.str() + " is used twice; the second link could never be taken");
    if (l.label.is_key() && o == l.label) throw BuildError(at + "key " + l.label.str() + " is linked twice");
  }
  switch (l.target.type) {
    case Target::Type::Exit:
      return {-1, 0xFFFF, 0xFFFFFFFFu};
    case Target::Type::Previous:
      return {-1, 0xFFFF, 0xFFFFFFFEu};
    case Target::Type::Raw:
      return {-1, l.target.volume, l.target.offset};
    case Target::Type::Document:
      break;
  }
  if (!l.target.name.empty() && l.target.name.front() == '@')
    throw BuildError(at + "a link leads to a library document or a function; a plain file (" + l.target.name +
                     ") is reached through a contents list or a key binding");
  return resolve(l.target, at);
}

// One line of the text: code page 437, an entry line in its stored form
// with its target looked up.
// `place()` gives the "file:line: " of messages, made only when needed.
template <typename Place>
PreparedLine prepare_line(const Document& doc, std::string_view line, int line_no, const Place& place,
                          std::vector<std::size_t>& indents, std::vector<TargetRef>& entries, const Resolver& resolve) {
  std::optional<std::string> bytes = utf8_to_cp437(line);
  if (!bytes) to_cp437(line, place());  // throws, naming the character
  PreparedLine pl{std::move(*bytes), line_no, -1};
  const bool lists = doc.kind == Kind::Index || doc.kind == Kind::List;
  auto e = lists ? parse_entry(pl.bytes) : std::nullopt;
  if (!e) return pl;
  const std::string at = place();
  const std::optional<std::string> target = e->target ? std::optional<std::string>(*e->target) : std::nullopt;
  const std::string entry_text(e->text);
  e->text = entry_text;
  if (e->text.empty()) throw BuildError(at + "entry without text");
  if (target_mark(e->text) != e->text.size())
    throw BuildError(at + "entry text may not hold 0x1F or CR");
  if (doc.kind == Kind::List) {
    if (e->indent) throw BuildError(at + "list entries have no outline; remove the indentation");
    if (!e->target) throw BuildError(at + "a list entry needs a target: \"- text -> document\"");
    if (e->text[0] == '[' || static_cast<unsigned char>(e->text[0]) < 0x20)
      throw BuildError(at + "a list entry's text may not begin with \"[\" or a control character");
    pl.bytes = std::string(e->text);
  } else {
    bool popped = false;
    while (!indents.empty() && indents.back() > e->indent) {
      indents.pop_back();
      popped = true;
    }
    if (indents.empty() || indents.back() < e->indent) {
      if (popped && !indents.empty()) throw BuildError(at + "indentation does not match an outer level of the outline");
      indents.push_back(e->indent);
    }
    const int level = int(indents.size()) - 1;
    if (level > kMaxLevel) throw BuildError(at + "index outline deeper than level 9");
    pl.bytes =
        std::string(e->target ? "\x1E   " : "    ") + std::string(std::size_t(level) * 5, ' ') + std::string(e->text);
  }
  if (target) {
    // The line is code page 437 by now; names are looked up as UTF-8.
    const TargetRef ref = resolve(Target(cp437_to_utf8(*target)), at);
    pl.entry = int(entries.size());
    entries.push_back(ref);
  }
  return pl;
}

PreparedDocument prepare_document(const Document& doc, const Resolver& resolve, std::vector<std::string>* faults) {
  PreparedDocument p;
  p.source = &doc;
  p.kind = doc.kind;
  p.where = "document '" + doc.name + "'";
  const std::string head = place_of(doc.origin, 0, p.where);
  p.name = to_cp437(doc.name, head);
  if (p.name.empty()) throw BuildError(head + "a document needs a name");
  if (p.name.size() > kMaxNameBytes)
    throw BuildError(head + "document name longer than 63 characters: " + doc.name);
  if (p.name.find('\0') != std::string::npos) throw BuildError(head + "NUL in a document name");

  if (doc.links.size() > kMaxLinks)
    throw BuildError(head + "link record of " + std::to_string(7 + 9 * doc.links.size()) +
                     " bytes, more than 512 (at most 56 links)");
  // A faulty link, and a faulty line below, is noted when `faults` is given
  // (with a stand-in, so that the links and lines stay counted).
  auto noted = [&](const auto& body, auto stand_in) {
    try {
      body();
    } catch (const BuildError& e) {
      if (!faults) throw;
      faults->push_back(e.what());
      stand_in();
    }
  };
  for (std::size_t i = 0; i < doc.links.size(); ++i)
    noted([&] { p.links.push_back(prepare_link(doc, i, p.where, resolve)); }, [&] { p.links.push_back({}); });
  if (doc.parent)
    noted(
        [&] {
          p.parent = resolve(*doc.parent, place_of(doc.origin, doc.parent_line, p.where));
          p.has_parent = true;
        },
        [] {});
  for (const Record& r : doc.records)
    if (r.type == 'L' || r.type == 'V')
      throw BuildError(head + "an extra record may not have the type letter " + std::string(1, r.type));

  if (doc.raw_text) {
    p.raw = true;
    return p;
  }
  // Outside indexes and lists a line is only converted, and no UTF-8
  // character spans a line end: a text that converts whole needs no
  // splitting. One that does not is read line by line, to name the fault.
  if (doc.kind != Kind::Index && doc.kind != Kind::List) {
    if (ascii_run_end(doc.text, 0) == doc.text.size()) {
      p.whole_text_is_source = true;
      return p;
    }
    if (auto whole = utf8_to_cp437(doc.text)) {
      p.whole_text = std::move(*whole);
      return p;
    }
  }
  const auto lines = split_lines(doc.text);
  p.lines.reserve(lines.size());
  std::vector<std::size_t> indents;  // outline: the indentation of each open level
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line_no = doc.body_line ? doc.body_line + int(i) : 0;
    const auto at = [&] { return place_of(doc.origin, line_no, p.where + " line " + std::to_string(i + 1)); };
    noted([&] { p.lines.push_back(prepare_line(doc, lines[i], line_no, at, indents, p.entries, resolve)); },
          [&] {
            p.lines.push_back({std::string(lines[i]), line_no, -1});
          });
  }
  return p;
}

std::string encode_text(const PreparedDocument& doc, const Placer& place, uint16_t* width,
                        std::vector<std::size_t>* line_start) {
  if (doc.raw) return *doc.source->raw_text;
  if (doc.has_whole_text()) return encode_whole_text(doc.whole(), width, line_start);
  std::string text;
  std::size_t size = 0;  // without the entries' targets, which are short
  for (const PreparedLine& l : doc.lines) size += l.bytes.size() + 2;
  text.reserve(size + doc.entries.size() * 16);
  if (line_start) line_start->reserve(doc.lines.size());
  uint16_t w = 0;
  for (const PreparedLine& l : doc.lines) {
    if (line_start) line_start->push_back(text.size());
    text += l.bytes;
    const std::size_t shown = target_mark(l.bytes);
    w = uint16_t(std::min<std::size_t>(0xFFFF, std::max<std::size_t>(w, shown)));
    if (l.entry >= 0) {
      const TargetRef& t = doc.entries[std::size_t(l.entry)];
      const Placement pl = t.doc < 0 ? Placement{t.volume, t.offset, {}} : place(t.doc);
      text += '\x1F' + std::to_string(pl.offset) + ',' + std::to_string(pl.volume);
    }
    text += "\r\n";
  }
  if (width) *width = w;
  return text;
}

namespace {

// A stored header as it stands; the text record, which must end it, gets
// the length of the text.
void put_stored_header(const PreparedDocument& doc, std::vector<uint8_t>& b, std::size_t text_size) {
  const std::vector<uint8_t>& h = *doc.source->stored_header;
  const std::size_t base = b.size();
  b.insert(b.end(), h.begin(), h.end());
  const auto bad = [&] { fail(doc, 0, "\"header bytes\" must be the status bytes and records up to a text record"); };
  std::size_t at = base + 6;  // after the status bytes
  for (;;) {
    if (at + 5 > b.size()) bad();
    const uint32_t l = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
    if (b[at + 4] == 'V') {
      if (at + 12 != b.size()) bad();
      set_be32(b, at, uint32_t(8 + text_size));
      return;
    }
    if (l < 1 || l > b.size() - at - 4) bad();
    at += 4 + l;
  }
}

// The header the fields of the document say.
template <typename BytesOf>
void put_header(const PreparedDocument& doc, const Document& src, std::vector<uint8_t>& b, uint16_t width,
                std::size_t text_size, const BytesOf& bytes_of) {
  std::array<uint8_t, 6> status = src.status;
  if (src.deleted) status[1] = 'd';
  b.insert(b.end(), status.begin(), status.end());

  // Document record.
  put_be32(b, uint32_t(36 + doc.name.size() + 1));
  b.push_back('D');
  b.push_back(doc.kind == Kind::Menu ? 'M' : doc.kind == Kind::Index ? 'I' : doc.kind == Kind::List ? 'L' : 'T');
  put_be32(b, 0);  // next entry of the hash chain, set by the volume writer
  const auto [pvol, poff] = doc.has_parent ? bytes_of(doc.parent) : std::pair<uint16_t, uint32_t>{0, 0};
  put_be16(b, pvol);
  put_be32(b, poff);
  b.insert(b.end(), 24, 0);
  b.insert(b.end(), doc.name.begin(), doc.name.end());
  b.push_back(0);

  if (!doc.links.empty()) {
    put_be32(b, uint32_t(3 + 9 * doc.links.size()));
    b.push_back('L');
    put_be16(b, uint16_t(doc.links.size()));
    for (std::size_t i = 0; i < doc.links.size(); ++i) {
      const auto [vol, off] = bytes_of(doc.links[i]);
      b.push_back(0);
      b.push_back(src.links[i].label.b0);
      b.push_back(src.links[i].label.b1);
      put_be16(b, vol);
      put_be32(b, off);
    }
  }
  for (const Record& r : src.records) {
    put_be32(b, uint32_t(1 + r.bytes.size()));
    b.push_back(uint8_t(r.type));
    b.insert(b.end(), r.bytes.begin(), r.bytes.end());
  }
  put_be32(b, uint32_t(8 + text_size));
  b.push_back('V');
  b.push_back(0);
  put_be16(b, width);
  b.insert(b.end(), 4, 0);
}

}  // namespace

namespace {

// N (left 0) and the header of a document whose text has this width and size.
void put_length_and_header(const PreparedDocument& doc, const Placer& place, std::vector<uint8_t>& b,
                           uint16_t width, std::size_t text_size) {
  const Document& src = *doc.source;
  auto bytes_of = [&](const TargetRef& t) -> std::pair<uint16_t, uint32_t> {
    if (t.doc < 0) return {t.volume, t.offset};
    const Placement pl = place(t.doc);
    return {pl.volume, pl.offset};
  };
  if (src.width) width = *src.width;
  put_be32(b, 0);  // N, set at the end
  if (src.stored_header) {
    put_stored_header(doc, b, text_size);
  } else {
    put_header(doc, src, b, width, text_size, bytes_of);
  }
}

}  // namespace

std::size_t encoded_size(const PreparedDocument& doc, const Placer& place) {
  if (!doc.has_whole_text()) return encode_document(doc, place, false).size();
  const std::size_t text_size = measure_whole_text(doc.whole()).size;
  std::vector<uint8_t> head;
  put_length_and_header(doc, place, head, 0, text_size);
  return head.size() + text_size;
}

std::vector<uint8_t> encode_document(const PreparedDocument& doc, const Placer& place, bool check) {
  Layout lay;
  std::vector<uint8_t>& b = lay.bytes;
  if (doc.raw) {
    const std::string& text = *doc.source->raw_text;
    b.reserve(text.size() + 1024);
    put_length_and_header(doc, place, b, 0, text.size());
    lay.header_length = b.size();
    b.insert(b.end(), text.begin(), text.end());
  } else if (doc.has_whole_text()) {
    // The text's lines go straight to their place after the header.
    const TextMeasure m = measure_whole_text(doc.whole());
    b.reserve(m.size + 1024);  // the header is at most a few hundred bytes but for its records
    put_length_and_header(doc, place, b, m.width, m.size);
    lay.header_length = b.size();
    b.resize(lay.header_length + m.size);
    put_whole_text(doc.whole(), reinterpret_cast<char*>(b.data() + lay.header_length), lay.header_length,
                   &lay.line_start);
  } else {
    uint16_t width = 0;
    const std::string text = encode_text(doc, place, &width, &lay.line_start);
    b.reserve(text.size() + 1024);
    put_length_and_header(doc, place, b, width, text.size());
    lay.header_length = b.size();
    for (auto& s : lay.line_start) s += lay.header_length;
    b.insert(b.end(), text.begin(), text.end());
  }
  set_be32(b, 0, uint32_t(b.size() - 4));

  if (check) {
    check_chunks(doc, lay);
    check_lines(doc, lay);
  }
  return std::move(lay.bytes);
}

std::vector<uint8_t> encode_plain_file(const PlainFile& file) {
  const std::string where = "file '" + file.name + "'";
  if (file.raw_text) return {file.raw_text->begin(), file.raw_text->end()};
  std::string out;
  if (file.contents) out += "|" + to_cp437(file.title, place_of(file.origin, 0, where)) + "\r\n";
  const auto lines = split_lines(file.text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line_no = file.body_line ? file.body_line + int(i) : 0;
    const std::string at = place_of(file.origin, line_no, where + " line " + std::to_string(i + 1));
    std::string l = to_cp437(lines[i], at);
    if (file.contents) {
      if (auto e = parse_entry(l)) {
        if (!e->target || e->target->empty())
          throw BuildError(at + "a contents entry needs a file: \"- text -> file.txt\"");
        const std::string_view name = *e->target;
        if (name.find_first_of(" |") != std::string_view::npos || name.size() > 62)
          throw BuildError(at + "a file name in a contents list has no blanks and at most 62 characters");
        if (e->text.find('|') != std::string_view::npos) throw BuildError(at + "\"|\" in a contents entry's text");
        l = std::string(e->text) + "|  " + std::string(name);
      } else if (l.find('|') != std::string::npos) {
        throw BuildError(at + "\"|\" in a contents list makes a line an entry; write \"- text -> file.txt\"");
      }
    } else if (i == 0 && !l.empty() && l[0] == '|') {
      throw BuildError(at + "a plain file that begins with \"|\" is read as a contents list");
    }
    if (l.size() + 2 > kTextBufferSize) throw BuildError(at + "line longer than a text buffer holds");
    out += l + "\r\n";
  }
  if (file.end_line) out += ".Q\r\n";
  return {out.begin(), out.end()};
}

}  // namespace hdx
