/*
 * Binds key codes to commands for the command loop. Each command is a small function that takes
 * the Reader and passes the call to the subsystem that does the work; a few first look at what is
 * showing and choose between subsystems. An ordered array pairs key codes with these functions,
 * and build_key_dispatch copies the pairs into an array indexed by key code. run_key looks there
 * last, so a pair for a letter or digit would never run: the typed-label handler takes those
 * first.
 */
#include "reader/control/key_table.h"

#include <array>

#include "platform/key_codes.h"
#include "reader/reader.h"

namespace lumo {

// Also the filling of the dispatch array before the pairs are copied in, so a code with no pair
// ends here and not at a null pointer.
void invalid_key_command(Reader& r) { r.screen.invalid_key(); }

namespace {

// Each command of the table reaches the subsystem that owns it.
void exit_prompt(Reader& r) { r.navigator.exit_prompt(); }
void show_build_banner(Reader& r) { r.control.show_build_banner(); }
void print_translated(Reader& r) { r.printing.print_translated(); }
void print_untranslated(Reader& r) { r.printing.print_untranslated(); }
void previous_document(Reader& r) { r.navigator.previous_document(); }
void next_document(Reader& r) { r.navigator.next_document(); }
void search_command(Reader& r) { r.search_commands.search_command(); }
void show_search_buffer(Reader& r) { r.search_commands.show_search_buffer(); }
void show_control_command(Reader& r) { r.viewer.show_control_command(); }
void color_editor(Reader& r) { r.colors.color_editor(); }
void dos_shell(Reader& r) { r.navigator.dos_shell(); }
void page_down(Reader& r) { r.viewer.page_down(); }
void page_up(Reader& r) { r.viewer.page_up(); }
void home_command(Reader& r) { r.viewer.home_command(); }
void end_command(Reader& r) { r.viewer.end_command(); }
void cursor_up(Reader& r) { r.viewer.cursor_up(); }
void cursor_down(Reader& r) { r.viewer.cursor_down(); }
// Enter opens the selected bookmark in the Bookmarks list, and the hit at
// its line in the library search's results.
void enter_command(Reader& r) {
  // A left click on a selectable line arrives here too, because the mouse code selects the line
  // and then presses Enter; opening by mouse and by key therefore stay the same.
  if (r.bookmarks.showing())
    r.bookmarks.open_selected();
  else if (r.library_search.showing())
    r.library_search.open_selected();
  else
    r.viewer.enter_command();
}
void add_bookmark(Reader& r) { r.bookmarks.add_bookmark(); }
void show_bookmarks(Reader& r) { r.bookmarks.show_bookmarks(); }
// Del removes the selected bookmark in the Bookmarks list; elsewhere it is
// the unbound key it always was.
void delete_key(Reader& r) {
  if (r.bookmarks.showing())
    r.bookmarks.remove_selected();
  else
    invalid_key_command(r);
}
// Esc and "+" leave the Keys document back to where `?` was pressed.
void menu_command(Reader& r) {
  // Leaves by the same navigator call that F6 and '-' make.
  if (r.key_help.showing())
    r.navigator.previous_document();
  else
    r.navigator.menu_command();
}
void show_keys(Reader& r) { r.key_help.show_keys(); }
void space_command(Reader& r) { r.viewer.space_command(); }
void tab_command(Reader& r) { r.viewer.tab_command(); }
void incremental_search(Reader& r) { r.incremental_search.prompt(); }
void next_match(Reader& r) { r.incremental_search.next_match(); }
void previous_match(Reader& r) { r.incremental_search.previous_match(); }
void search_library(Reader& r) { r.library_search.search_library(); }

void suspend(Reader& r) { r.pc.suspend(); }

// The array size counts the end pair, so a new pair needs the number raised and a place before
// kKeyTableEnd. Reading stops at the first code with bit 0x8000 set, which keeps the null command
// of the end pair out of the dispatch array. When a code appears twice the later pair wins, and a
// code of kKeyCodes or above is passed over.
constexpr std::array<KeyTableEntry, 40> kKeyTable = {{
    {key::AltX, exit_prompt},
    {key::AltV, show_build_banner},
    {key::F5, print_translated},
    {key::ShiftF5, print_untranslated},
    {key::F6, previous_document},
    {key::F7, search_command},
    {key::ShiftF7, show_search_buffer},
    {key::AltF8, show_control_command},
    {key::AltF9, color_editor},
    {key::ShiftF10, invalid_key_command},
    {key::AltF10, dos_shell},
    {key::F10, invalid_key_command},
    {key::PgDn, page_down},
    {key::PgUp, page_up},
    {key::Home, home_command},
    {key::End, end_command},
    {key::Up, cursor_up},
    {key::Down, cursor_down},
    {key::Left, cursor_up},
    {key::Right, cursor_down},
    {key::Enter, enter_command},
    {key::Esc, menu_command},
    {'-', previous_document},
    {'+', menu_command},
    {key::Space, space_command},
    {key::Tab, tab_command},
    // Beyond the original keys, on codes the table above leaves unbound.
    {key::AltLeft, previous_document},
    {key::AltRight, next_document},
    {key::ShiftF6, next_document},
    {'?', show_keys},
    {key::CtrlB, add_bookmark},
    {key::AltB, show_bookmarks},
    {key::Del, delete_key},
    {'/', incremental_search},
    {key::CtrlN, next_match},
    {key::CtrlP, previous_match},
    {key::AltF7, search_library},
    {key::CtrlC, exit_prompt},
    {key::CtrlZ, suspend},
    {kKeyTableEnd, nullptr},
}};

}  // namespace

std::span<const KeyTableEntry> key_table() { return kKeyTable; }

}  // namespace lumo
