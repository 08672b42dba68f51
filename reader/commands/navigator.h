// Opening documents, the back and up histories, exit and the shell.
//
// Every document is opened through open_document: the view left is saved,
// the new document is set up, the view left goes into the histories, and the
// new one is drawn from its top.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <string_view>

#include "platform/pc.h"
#include "reader/commands/forward_history.h"
#include "reader/commands/view_history.h"
#include "reader/keyboard/keyboard.h"
#include "reader/library/library.h"
#include "reader/screen/color_set.h"
#include "reader/screen/program_exit.h"
#include "reader/screen/screen.h"
#include "reader/screen/video.h"
#include "reader/search/search.h"
#include "reader/service/docid.h"
#include "reader/service/service.h"
#include "reader/text/document.h"

namespace lumo {

class Viewer;

class Navigator {
 public:
  Navigator(Document& document, Viewer& viewer, Screen& screen, Video& video, Keyboard& keyboard, Library& library,
            Search& search, Service& service, Pc& pc, ProgramExit& exit, const ColorSet& colors)
      : document_(document),
        viewer_(viewer),
        screen_(screen),
        video_(video),
        keyboard_(keyboard),
        library_(library),
        search_(search),
        service_(service),
        pc_(pc),
        exit_(exit),
        colors_(colors) {}

  // Opens the document and shows it from its top; true when shown, false when it
  // cannot be set up (nothing is drawn then). With user_copy the user's own
  // copy of a library document is shown in its place when there is one.
  bool open_document(const DocId& id, bool user_copy);
  bool open_doc(const DocId& id);      // with the user's copy
  bool open_indexed(const DocId& id);  // without; a refusal is an internal error
  // A reference beginning with "**" is a name, looked up in the library;
  // any other is opened as it is. False when not found or not set up.
  bool open_named(const DocId& id);
  // The same for a name given as text ("**Main").
  bool open_named(std::string_view name);

  // F6 and "-": back to the document left last.
  void previous_document();
  // Alt-Right and Shift-F6: forward again to the document the last going
  // back left, as it was left.
  void next_document();
  // Esc and "+": up to the last menu passed; with none left, the exit prompt.
  void menu_command();
  // Alt-X: asks, and ends the program when the user confirms.
  void exit_prompt();
  // What an orderly exit does before the program ends (the saved place).
  void set_exit_hook(std::function<void()> hook) { exit_hook_ = std::move(hook); }
  // Alt-F10: a shell, then the screen exactly as it was.
  void dos_shell();

  void save_view();
  void restore_view();

  const ViewRecord& current_view() const { return current_view_; }
  const ViewHistory& history() const { return history_; }
  const ForwardHistory& forward_history() const { return forward_; }
  // Where a run kept across runs goes on: the document of `here` shown as
  // `here` describes it, with these histories; false (nothing changed) when
  // it cannot be set up.
  bool resume_at(const ViewRecord& here, const ViewHistory& history, const ForwardHistory& forward);

 private:
  int go_previous();
  void save_screen();
  void restore_screen();

  Document& document_;
  Viewer& viewer_;
  Screen& screen_;
  Video& video_;
  Keyboard& keyboard_;
  Library& library_;
  Search& search_;
  Service& service_;
  Pc& pc_;
  ProgramExit& exit_;
  const ColorSet& colors_;
  ViewRecord current_view_;
  ViewHistory history_;
  ForwardHistory forward_;  // emptied by every opening that is not a step back or forward
  std::optional<VideoMemory> screen_copy_;  // only while a shell runs
  std::function<void()> exit_hook_;
};

}  // namespace lumo
