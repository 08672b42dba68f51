// The Keys document of `?`: the reader's own keys, then the library's key
// bindings that apply where `?` was pressed (the domain of that document's
// volume first, then the library-wide ones), each only when its document
// name is found. A generated document of its own; Esc or F6 leaves it.
#pragma once

#include "reader/commands/navigator.h"
#include "reader/library/generated_document.h"
#include "reader/library/library.h"
#include "reader/screen/screen.h"
#include "reader/service/docid.h"
#include "reader/text/document.h"

namespace lumo {

class KeyHelp {
 public:
  KeyHelp(Library& library, Document& document, Navigator& navigator, Screen& screen)
      : library_(library), document_(document), navigator_(navigator), screen_(screen) {}

  // `?`: makes the Keys document for the current document's domain and shows it.
  void show_keys();
  // Whether the Keys document is the current document.
  bool showing() const;

 private:
  GeneratedDocument keys_document(const DocId& from);

  Library& library_;
  Document& document_;
  Navigator& navigator_;
  Screen& screen_;
  DocId from_;  // the document whose domain the Keys document shows
};

}  // namespace lumo
