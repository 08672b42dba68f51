#include "reader/control/command_loop.h"

#include "reader/control/key_table.h"
#include "reader/reader.h"

namespace lumo {

namespace {

bool is_typed_key(KeyCode key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
}

}  // namespace

std::array<char, 3> key_label(KeyCode key) {
  return {static_cast<char>((key >> 8) + 1), static_cast<char>(key & 0xFF), '\0'};
}

void CommandLoop::build_key_dispatch() {
  key_dispatch_.fill(invalid_key_command);
  for (const KeyTableEntry& entry : key_table()) {
    if (entry.key & 0x8000) break;
    if (entry.key < KEY_CODES) key_dispatch_[entry.key] = entry.command;
  }
}

void CommandLoop::main_control() {
  for (;;) {
    r_.screen.message_home();
    const KeyCode key = r_.video.get_key();
    drop_type_ahead();
    r_.screen.show_message("");
    run_key(key);
  }
}

// Only the first key of a burst of typing is acted on.
void CommandLoop::drop_type_ahead() {
  while (r_.pc.key_waiting()) r_.pc.read_waiting_byte();
}

void CommandLoop::run_key(KeyCode key) {
  const std::array<char, 3> label = key_label(key);
  const std::string_view label_text(label.data(), 2);
  if (r_.document.is_key_link(label_text)) {
    r_.document.golink(label_text);
    return;
  }
  DocId bound;
  if (r_.library.configkeylink(key, bound) != 0) {
    r_.navigator.open_named(bound);
    return;
  }
  if (is_typed_key(key)) {
    r_.viewer.typed_key(key);
    return;
  }
  const Command command = command_for(key);
  if (command != nullptr)
    command(r_);
  else
    r_.service.invalid_key();
}

}  // namespace lumo
