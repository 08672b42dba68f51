/*
 * Writes the list of keys as a generated document, hands it to the library under a fixed name and
 * opens it through the navigator. The document that was current beforehand is remembered, because
 * its volume decides which domain's bindings are listed. The text is built afresh on each request,
 * from a fixed table followed by the bindings whose documents can be found.
 */
#include "reader/commands/key_help.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "reader/commands/key_names.h"

namespace lumo {

namespace {

// The reader's own keys, as the key table and the command loop give them.
constexpr auto kReaderKeys = std::to_array<std::string_view>({
    "  Up, Down, Left, Right   move the cursor or scroll",
    "  PgUp, PgDn              page back and forward",
    "  Home, End               top and end of the document",
    "  Space, Tab              one line forward and back",
    "  Enter                   follow the link or line under the cursor",
    "  a letter or digit       follow the link with that label",
    "  F1                      help (when the library binds it)",
    "  F5                      print the document, translated for the printer",
    "  Shift-F5                print the document as it is",
    "  F6, -, Alt-Left         back to the previous document",
    "  Alt-Right, Shift-F6     forward again to the document going back left",
    "  F7                      search: an index builds the Search Buffer,",
    "                          any other document finds the next line",
    "  Shift-F7                show the Search Buffer again",
    "  Alt-F9                  colour editor",
    "  Alt-F10                 shell; type exit to come back",
    "  Alt-V                   when this program was built",
    "  Alt-X, Ctrl-C           leave lumo",
    "  Ctrl-Z                  suspend lumo; fg in the shell brings it back",
    "  Esc, +                  up to the last menu",
    "  ?                       this list of keys; Esc or F6 leaves it",
    "  Ctrl-B                  bookmark the document at its place",
    "  Alt-B                   the bookmarks: Enter opens one, Del removes it",
    "",
    "A library or a document may give any key a meaning of its own; those come first.",
});

// The column where the descriptions in kReaderKeys start, so that the document names of the
// bindings line up beneath them.
constexpr std::size_t kKeyColumn = 26;

// A document name as a person reads it: "**(vol)Help" is "Help". Bytes the
// screen writer would take as markup are shown as themselves.
std::string shown_name(std::string_view name) {
  // For "**(vol)Help" the first cut leaves "(vol)Help"; the ")" is at index 4, so five more bytes
  // go and "Help" remains. A "(" that is never closed leaves an empty name.
  if (name.starts_with("**")) {
    name.remove_prefix(2);
    if (name.starts_with("(")) {
      const std::size_t close = name.find(')');
      name.remove_prefix(close == std::string_view::npos ? name.size() : close + 1);
    }
  }
  std::string out;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    // Without the unsigned byte, characters from 0x80 up could compare as negative and be dropped
    // along with the control codes.
    if (b < ' ' || b == 0xFA) continue;
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

bool KeyHelp::showing() const { return document_.ref() == GeneratedDocument::id(kKeysDocument); }

void KeyHelp::show_keys() {
  // Asking again while the list is showing must keep the earlier origin; otherwise the Keys
  // document would become its own origin and that domain's bindings would be lost.
  if (!showing()) from_ = document_.ref();
  library_.set_generated(kKeysDocument, keys_document(from_).bytes());
  if (!navigator_.open_document(GeneratedDocument::id(kKeysDocument), false))
    screen_.show_message("Can't get document.");
}

GeneratedDocument KeyHelp::keys_document(const DocId& from) {
  GeneratedDocument doc('T', "Keys");
  doc.add_line("[Keys]");
  doc.add_line("");
  for (std::string_view line : kReaderKeys) doc.add_line(line);

  // The bindings the command loop would find from `from`: the domain's
  // first, then the library's, the first of each key only.
  std::vector<const KeyDef*> bindings;
  // Holds pointers into the vectors passed in, not copies, so those vectors must stay unchanged
  // until the lines are written.
  const auto take = [&](const std::vector<KeyDef>& keys) {
    for (const KeyDef& k : keys)
      if (std::none_of(bindings.begin(), bindings.end(), [&](const KeyDef* b) { return b->key == k.key; }))
        bindings.push_back(&k);
  };
  // An origin whose volume is unknown or has no domain adds nothing, leaving the library-wide
  // bindings alone.
  if (const Volume* v = library_.find_volume(docid_volume(from)); v != nullptr && v->thisdomain != nullptr)
    take(v->thisdomain->keys);
  take(library_.config().keys);
  // Each key occurs once by now, so the order is fully settled even though std::sort is not
  // stable.
  std::sort(bindings.begin(), bindings.end(), [](const KeyDef* a, const KeyDef* b) { return a->key < b->key; });

  // The heading waits for the first binding that is really listed, so no empty section appears.
  bool heading = false;
  for (const KeyDef* b : bindings) {
    DocId found;
    if (!library_.find_name(b->doc, found)) continue;  // counts as no binding
    if (!heading) {
      doc.add_line("");
      doc.add_line("[Keys of this library]");
      doc.add_line("");
      heading = true;
    }
    std::string line = "  " + key_name(b->key);
    // "  F1" is 4 long and is padded to 26; a name reaching the column or passing it still gets
    // one space after it.
    line.resize(std::max(line.size() + 1, kKeyColumn), ' ');
    doc.add_line(line + shown_name(b->doc));
  }
  return doc;
}

}  // namespace lumo
