#include "reader/control/key_table.h"

#include <array>

#include "reader/reader.h"

namespace lumo {

void invalid_key_command(Reader& r) { r.screen.invalid_key(); }

namespace {

// Each command of the table reaches the subsystem that owns it.
void exit_prompt(Reader& r) { r.navigator.exit_prompt(); }
void show_build_banner(Reader& r) { r.control.show_build_banner(); }
void print_translated(Reader& r) { r.printing.print_translated(); }
void print_untranslated(Reader& r) { r.printing.print_untranslated(); }
void previous_document(Reader& r) { r.navigator.previous_document(); }
void search_command(Reader& r) { r.search_commands.search_command(); }
void show_search_buffer(Reader& r) { r.search_commands.show_search_buffer(); }
void show_control_command(Reader& r) { r.viewer.show_control_command(); }
void color_editor(Reader& r) { r.colours.color_editor(); }
void dos_shell(Reader& r) { r.navigator.dos_shell(); }
void page_down(Reader& r) { r.viewer.page_down(); }
void page_up(Reader& r) { r.viewer.page_up(); }
void home_command(Reader& r) { r.viewer.home_command(); }
void end_command(Reader& r) { r.viewer.end_command(); }
void cursor_up(Reader& r) { r.viewer.cursor_up(); }
void cursor_down(Reader& r) { r.viewer.cursor_down(); }
void enter_command(Reader& r) { r.viewer.enter_command(); }
void menu_command(Reader& r) { r.navigator.menu_command(); }
void space_command(Reader& r) { r.viewer.space_command(); }
void tab_command(Reader& r) { r.viewer.tab_command(); }

constexpr std::array<KeyTableEntry, 27> kKeyTable = {{
    {0x12D, exit_prompt},           // Alt-X
    {0x12F, show_build_banner},     // Alt-V
    {0x13F, print_translated},      // F5
    {0x158, print_untranslated},    // Shift-F5
    {0x140, previous_document},     // F6
    {0x141, search_command},        // F7
    {0x15A, show_search_buffer},    // Shift-F7
    {0x16F, show_control_command},  // Alt-F8
    {0x170, color_editor},          // Alt-F9
    {0x15D, invalid_key_command},   // Shift-F10
    {0x171, dos_shell},             // Alt-F10
    {0x144, invalid_key_command},   // F10
    {0x151, page_down},             // PgDn
    {0x149, page_up},               // PgUp
    {0x147, home_command},          // Home
    {0x14F, end_command},           // End
    {0x148, cursor_up},             // Up
    {0x150, cursor_down},           // Down
    {0x14B, cursor_up},             // Left
    {0x14D, cursor_down},           // Right
    {0x0D, enter_command},          // Enter
    {0x1B, menu_command},           // Esc
    {'-', previous_document},
    {'+', menu_command},
    {' ', space_command},
    {0x09, tab_command},  // Tab
    {KEY_TABLE_END, nullptr},
}};

}  // namespace

std::span<const KeyTableEntry> key_table() { return kKeyTable; }

}  // namespace lumo
