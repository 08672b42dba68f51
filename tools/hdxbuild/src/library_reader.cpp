/*
 * Reads a library's configuration, packed volumes and name directories from bytes already in
 * memory. ConfigReader cuts the text into lines and then goes through the grammar once, building
 * the Library. unpack_volume checks the chunk records in order and decodes them in parallel into
 * one buffer. volume_entries follows the hash chains of a plain volume and returns views of its
 * documents. Broken structure ends in a BuildError that names the file.
 */
#include "library_reader.h"

#include <algorithm>
#include <set>

#include "hdx/cp437.h"
#include "hdx/lz.h"
#include "reader/library/lz_decoder.h"
#include "packed_writer.h"
#include "parallel_for.h"
#include "volume_writer.h"

namespace hdx {
namespace {

constexpr std::size_t kConfigLine = 127;

// Put together byte by byte, so neither alignment nor the machine's byte order matters. Nothing is
// checked here: the caller must know that four bytes exist at this place. The same holds for the
// two readers below.
uint32_t le32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
uint32_t be32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A parser over prepared lines. next() makes a line current and must come before anything that
// reads from it; keyword(), word() and number() then move pos_ along that line.
class ConfigReader {
 public:
  ConfigReader(std::string_view text, std::string file) : file_(std::move(file)) {
    int line_no = 0;
    while (!text.empty()) {
      ++line_no;
      const auto nl = text.find('\n');
      std::string_view l = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      // A longer physical line is read in parts of 127 characters.
      do {
        // A line of 300 characters becomes parts of 127, 127 and 46, all with the same line
        // number. Cutting comes before the change to UTF-8, so the limit counts code page bytes.
        // Parts left empty are dropped, though their line is still counted.
        std::string part(l.substr(0, kConfigLine));
        l.remove_prefix(part.size());
        while (!part.empty() && (part.back() == '\r' || part.back() == '\n')) part.pop_back();
        while (!part.empty() && part.back() == ' ') part.pop_back();
        if (!part.empty()) lines_.push_back({cp437_to_utf8(part), line_no});
      } while (!l.empty());
    }
  }

  // Each block is entered with its opening line current and leaves the line after its end keyword
  // current. Nothing after "endconfig" is looked at.
  Library read() {
    Library lib;
    next();
    need("Config");
    next();
    need("entry");
    lib.entry = word();
    next();
    if (keyword("keydefs")) lib.keys = keydefs();
    for (;;) {
      if (keyword("endconfig")) return lib;
      need("domain");
      Domain d;
      d.name = word();
      next();
      need("entry");
      d.entry = word();
      next();
      if (keyword("keydefs")) d.keys = keydefs();
      for (;;) {
        // A domain may have several volumes blocks or none; their volumes are joined in the order
        // read.
        if (keyword("enddomain")) {
          next();
          break;
        }
        need("volumes");
        for (;;) {
          next();
          if (keyword("endvolumes")) {
            next();
            break;
          }
          Volume v;
          v.number = number();
          v.file = word();
          d.volumes.push_back(std::move(v));
        }
      }
      lib.domains.push_back(std::move(d));
    }
  }

 private:
  struct Line {
    std::string text;
    int number;
  };
  std::string file_;
  std::vector<Line> lines_;
  std::size_t index_ = 0;  // the current line + 1
  std::size_t pos_ = 0;

  [[noreturn]] void fail(const std::string& what) const {
    const int line = index_ && index_ <= lines_.size() ? lines_[index_ - 1].number : 0;
    throw BuildError(file_ + ":" + std::to_string(line) + ": invalid configuration: " + what);
  }
  const std::string& cur() const { return lines_[index_ - 1].text; }
  void next() {
    if (index_ >= lines_.size()) {
      // Moves past the last line so that fail() does not blame that line for the early end.
      index_ = lines_.size() + 1;
      fail("the file ends where a line is needed");
    }
    ++index_;
    pos_ = 0;
  }
  void blanks() {
    while (pos_ < cur().size() && cur()[pos_] == ' ') ++pos_;
  }
  // On a mismatch the position is put back, so the caller can try another keyword on the same
  // line. Only the letters of k are compared; what follows them is left for the next read.
  bool keyword(std::string_view k) {
    const std::size_t start = pos_;
    blanks();
    for (char c : k) {
      auto fold = [](char x) { return x >= 'A' && x <= 'Z' ? char(x + 32) : x; };
      if (pos_ >= cur().size() || fold(cur()[pos_]) != fold(c)) {
        pos_ = start;
        return false;
      }
      ++pos_;
    }
    return true;
  }
  void need(std::string_view k) {
    if (!keyword(k)) fail("\"" + std::string(k) + "\" expected");
  }
  // A quoted word may hold blanks, and without a closing quote it runs to the end of the line. At
  // the end of a line the word is empty, which is not an error here.
  std::string word() {
    blanks();
    const std::string& l = cur();
    std::string w;
    if (pos_ < l.size() && l[pos_] == '"') {
      const auto end = l.find('"', pos_ + 1);
      w = l.substr(pos_ + 1, end == std::string::npos ? std::string::npos : end - pos_ - 1);
      pos_ = end == std::string::npos ? l.size() : end + 1;
    } else {
      const auto end = l.find(' ', pos_);
      w = l.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
      pos_ = end == std::string::npos ? l.size() : end + 1;
    }
    return w;
  }
  // Without a digit the result is 0 and the position stays at the first character that is not a
  // blank.
  uint16_t number() {
    blanks();
    uint16_t v = 0;
    while (pos_ < cur().size() && cur()[pos_] >= '0' && cur()[pos_] <= '9') v = uint16_t(v * 10 + (cur()[pos_++] - '0'));
    return v;
  }
  // Called with the "keydefs" line current, hence the next() before each binding is read.
  std::vector<KeyBinding> keydefs() {
    std::vector<KeyBinding> keys;
    for (;;) {
      next();
      if (keyword("endkeydefs")) {
        next();
        return keys;
      }
      KeyBinding k;
      k.key = number();
      k.doc = word();
      keys.push_back(std::move(k));
    }
  }
};

}  // namespace

Library parse_config(std::string_view text, const std::string& file) { return ConfigReader(text, file).read(); }

std::vector<uint8_t> unpack_volume(std::span<const uint8_t> packed, const std::string& file) {
  auto fail = [&](const std::string& what) -> void { throw BuildError(file + ": damaged packed volume: " + what); };
  if (packed.size() < 4) fail("too short");
  const uint32_t first = le32(packed, 0);
  // The first entry is where the first record starts, and so also the size of the table. A value
  // of 12 means three entries: two chunk starts and the end of the last chunk.
  if (first < 4 || first % 4 != 0 || first > packed.size()) fail("bad chunk table");
  const std::size_t chunks = first / 4 - 1;
  // The records' headers in order, up to the first that is wrong; then the
  // records before it decoded on all cores, each into its own place. What
  // is reported is what a walk chunk by chunk would stop at first.
  struct StoredChunk {
    std::span<const uint8_t> data;
    uint16_t length;
  };
  std::vector<StoredChunk> records;
  std::string stop;  // what is wrong with chunk records.size(), if anything
  const std::string does_not_decode = "data does not decode to its length";
  for (std::size_t k = 0; k < chunks && stop.empty(); ++k) {
    const uint32_t pos = le32(packed, 4 * k);
    const uint32_t end = le32(packed, 4 * k + 4);
    // This has to come first: the later tests read the record's header, which must lie inside the
    // file.
    if (pos < first || end < pos + kChunkHeader || end > packed.size()) {
      stop = "bad chunk table entry";
    } else if (end - pos > kChunkBuffer) {
      stop = "record longer than 8216 bytes";
    } else if (le32(packed, pos) != pos || le16(packed, pos + 4) != end - pos) {
      stop = "record header does not match";
    } else if (le32(packed, pos + 6) != k * kChunkSize) {
      stop = "wrong logical position";
    } else {
      // Every chunk but the last must be full, which is what lets chunk k be placed at k *
      // kChunkSize.
      const StoredChunk r{packed.subspan(pos + kChunkHeader, end - pos - kChunkHeader), le16(packed, pos + 10)};
      // A length no stream of that size decodes to (no item gives more than
      // 9 bytes a stored byte) is refused before room is made for it.
      if (r.length > kChunkSize || (k + 1 < chunks && r.length != kChunkSize) ||
          r.length > r.data.size() * (kMaxMatch / 2))
        stop = does_not_decode;
      else
        records.push_back(r);
    }
  }
  std::vector<uint8_t> out(records.empty() ? 0 : (records.size() - 1) * kChunkSize + records.back().length);
  // Not vector<bool>, whose elements share bytes: the tasks write neighbouring results at the same
  // time.
  std::vector<char> decodes(records.size(), 0);
  parallel_for(records.size(), [&](std::size_t k) {
    const auto produced = lumo::lz_decode(records[k].data, std::span(out).subspan(k * kChunkSize, records[k].length));
    decodes[k] = produced && *produced == records[k].length;
  });
  const auto bad = std::find(decodes.begin(), decodes.end(), 0);
  const auto at = static_cast<std::size_t>(bad - decodes.begin());
  // A chunk that fails to decode comes before the one that stopped the header walk, so it is
  // reported first.
  if (bad != decodes.end()) fail("chunk " + std::to_string(at) + ": " + does_not_decode);
  if (!stop.empty()) fail("chunk " + std::to_string(records.size()) + ": " + stop);
  return out;
}

std::vector<StoredEntry> volume_entries(std::span<const uint8_t> volume, const std::string& file) {
  auto fail = [&](const std::string& what) { throw BuildError(file + ": damaged volume: " + what); };
  if (volume.size() < kDocAreaBase) fail("shorter than its name directory");
  const uint32_t v = be32(volume, 12);
  // The length covers two bytes and four for each slot, so 6 is one slot and 402 is a hundred. The
  // upper bound keeps the slots in front of the document area.
  if (v < 6 || (v - 2) / 4 > (kDocAreaBase - 18) / 4) fail("bad name directory length");
  const std::size_t slots = (v - 2) / 4;
  // Serves twice: it marks the entries already visited and, being sorted, gives the file order for
  // the result.
  std::set<uint32_t> offsets;
  const std::size_t area = volume.size() - kDocAreaBase;
  for (std::size_t s = 0; s < slots; ++s) {
    for (uint32_t p = le32(volume, 18 + 4 * s); p != 0;) {
      // From an offset seen before, the rest of the chain has been followed already, so stopping
      // loses nothing and a loop ends.
      if (!offsets.insert(p).second) break;  // chains meet or loop
      // The test of p comes first so that area - p cannot wrap. The 50 bytes asked for cover the
      // link read next.
      if (p > area || area - p < 50) fail("directory entry at offset " + std::to_string(p) + " outside the file");
      // Links inside entries are big-endian, while the slots that start the chains are
      // little-endian.
      p = be32(volume, kDocAreaBase + p + 16);
    }
  }
  std::vector<StoredEntry> out;
  for (uint32_t p : offsets) {
    const uint32_t n = be32(volume, kDocAreaBase + p);
    // The stored length leaves out its own four bytes: 100 means 104 bytes in the file.
    if (n > area - p - 4) fail("document at offset " + std::to_string(p) + " runs past the end");
    // The spans point into the caller's volume, which must outlive the result.
    out.push_back({p, volume.subspan(kDocAreaBase + p, std::size_t(n) + 4)});
  }
  return out;
}

}  // namespace hdx
