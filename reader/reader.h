// The reader: the one object that owns every subsystem and wires them
// together, in start-up order. Each subsystem is given only the
// collaborators it uses; the layers below never see this object. A test
// builds a fresh Reader over a HeadlessPc, so nothing leaks between tests.
// Members are built in the order written and destroyed in reverse; a
// subsystem may be given a reference to one written after it (the commands
// of one layer reach each other), but never uses it while being built.
//
//   platform  Pc
//   service   Service (fatal errors, the bell, the clock)
//   library   Library (configuration, volumes, the file layer)
//   text      BufferPool, Document
//   keyboard  Keyboard
//   screen    Video, Screen, ProgramExit
//   search    Search          print  Printing          color  Colors
//   commands  Navigator, LinkFollower, Viewer, SearchCommands, KeyHelp, DocumentPlace,
//             Bookmarks, SavedPlace
//   control   Startup, CommandLoop (and this file)
#pragma once

#include "platform/pc.h"
#include "reader/color/colors.h"
#include "reader/commands/bookmarks.h"
#include "reader/commands/document_place.h"
#include "reader/commands/incremental_search.h"
#include "reader/commands/key_help.h"
#include "reader/commands/library_search_command.h"
#include "reader/commands/link_follower.h"
#include "reader/commands/navigator.h"
#include "reader/commands/saved_place.h"
#include "reader/commands/search_commands.h"
#include "reader/commands/viewer.h"
#include "reader/control/command_loop.h"
#include "reader/control/startup.h"
#include "reader/keyboard/keyboard.h"
#include "reader/library/library.h"
#include "reader/print/printing.h"
#include "reader/screen/color_set.h"
#include "reader/screen/program_exit.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/search/search.h"
#include "reader/service/service.h"
#include "reader/text/buffer_pool.h"
#include "reader/text/document.h"

namespace lumo {

struct Reader {
  explicit Reader(Pc& pc_) : pc(pc_) {
    service.set_fatal_exit(exit);
    navigator.set_exit_hook([this] { saved_place.save(); });
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  Pc& pc;
  Service service{pc};                                  // fatal errors, allocation limits, the clock
  ColorSet color_set;                                   // the colours in effect
  Keyboard keyboard{pc};                                // keys: debug switch, accents
  Video video{pc, color_set};                           // video memory writes
  Library library{pc, service};                         // configuration, volumes, the open document file
  BufferPool buffers{library, service};                 // the four text buffers over the current document
  Document document{buffers, library, service, video};  // the current document: header, links, lines
  Screen screen{video, document, color_set, service};   // the document window and the message line
  ProgramExit exit{screen, video, keyboard, pc};        // shutdown, the end of the fatal error screen
  Colors colors{color_set, screen, video, keyboard, service, pc, [this] { viewer.home_command(); }};
  Search search{document, buffers, library, screen, video, keyboard, service};
  Printing printing{document, screen, keyboard, service, pc};
  Navigator navigator{document, viewer, screen, video, keyboard, library, search, service, pc, exit, color_set};
  LinkFollower links{document, navigator, viewer, screen, video, keyboard, service};
  Viewer viewer{document, screen, video, keyboard, service, search, navigator, links};
  SearchCommands search_commands{search, navigator, viewer, document, buffers, screen};
  IncrementalSearch incremental_search{document, buffers, library, screen, video, keyboard, viewer, pc};  // "/", Ctrl-N, Ctrl-P
  LibrarySearchCommand library_search{library, document, navigator, viewer, screen, video, keyboard, pc};  // Alt-F7
  KeyHelp key_help{library, document, navigator, screen};  // the Keys document of `?`
  DocumentPlace place{library, document, buffers, navigator, viewer, screen};  // places kept across runs
  Bookmarks bookmarks{library, document, place, navigator, viewer, screen, pc};
  SavedPlace saved_place{library, place, navigator, pc};  // kept at every orderly exit
  Startup startup{*this};      // options, start-up order
  CommandLoop control{*this};  // the command loop and the key table
};

}  // namespace lumo
