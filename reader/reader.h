// The reader: one object that holds every subsystem's state and wires them
// together. Each subsystem owns its state; the others reach it through its
// operations. A test builds a fresh Reader over a HeadlessPc, so nothing
// leaks between tests. Members are built in dependency order and destroyed
// in reverse.
#pragma once

#include "platform/pc.h"
#include "reader/colour/colours.h"
#include "reader/commands/navigator.h"
#include "reader/commands/viewer.h"
#include "reader/control/command_loop.h"
#include "reader/control/startup.h"
#include "reader/library/library.h"
#include "reader/print/printing.h"
#include "reader/screen/screen_layout.h"
#include "reader/screen/video.h"
#include "reader/search/search.h"
#include "reader/service/service.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"

namespace lumo {

struct Reader {
  explicit Reader(Pc& pc_) : pc(pc_) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Pc& pc;
  Service service{*this};        // fatal errors, messages, helpers
  Startup startup{*this};        // options, start-up order, shutdown
  Colours colours{*this};        // the colour set and the colour editor
  Video video{*this};            // video memory writes, keys
  Screen screen{*this};          // the document window and the message line
  Library library{*this};        // configuration, volumes, the open document file
  BufferPool buffers{*this};     // the four text buffers over the current document
  Document document{*this};      // the current document: header, links, lines
  Viewer viewer{*this};          // window filling, scrolling, cursors, selection
  Navigator navigator{*this};    // opening documents, histories, exit, shell
  Search search{*this};          // index search and search in a document
  Printing printing{*this};      // print parameters and the print job
  CommandLoop control{*this};    // the command loop and the key table
};

}  // namespace lumo
