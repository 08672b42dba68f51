#include "reader/control/command_loop.h"

#include <array>
#include <cstdio>

#include "build_stamp.h"
#include "platform/ascii.h"
#include "reader/control/key_table.h"
#include "reader/reader.h"

namespace lumo {

namespace {

bool is_typed_key(KeyCode key) { return ascii_is_alnum(key); }

}  // namespace

std::array<char, 3> key_label(KeyCode key) {
  return {static_cast<char>((key >> 8) + 1), static_cast<char>(key & 0xFF), '\0'};
}

void CommandLoop::build_key_dispatch() {
  key_dispatch_.fill(invalid_key_command);
  for (const KeyTableEntry& entry : key_table()) {
    if (entry.key & 0x8000) break;
    if (entry.key < kKeyCodes) key_dispatch_[entry.key] = entry.command;
  }
}

void CommandLoop::main_control() {
  for (;;) {
    r_.screen.message_home();
    if (cursor_follows_) r_.viewer.cursor_to_selection();
    const Input input = r_.keyboard.get_input();
    r_.keyboard.drop_type_ahead();  // only the first key of a burst of typing is acted on
    if (const MouseEvent* report = std::get_if<MouseEvent>(&input)) {
      r_.mouse.act(*report);  // reports are never type-ahead: each of a burst is acted on
      continue;
    }
    r_.screen.show_message("");
    run_key(std::get<KeyCode>(input));
  }
}

void CommandLoop::press(KeyCode key) {
  r_.screen.show_message("");
  run_key(key);
}

void CommandLoop::run_key(KeyCode key) {
  const std::array<char, 3> label = key_label(key);
  const std::string_view label_text(label.data(), 2);
  if (r_.document.is_key_link(label_text)) {
    r_.links.golink(label_text);
    return;
  }
  DocId bound;
  if (r_.library.configkeylink(key, bound, r_.document.ref())) {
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
    r_.screen.invalid_key();
}

// The build banner of Alt-V, from the stamp fixed when the reader is built.

namespace {
constexpr char kBuildName[] = "LUMO";
}  // namespace

void CommandLoop::show_build_banner() {
  std::array<char, 60> banner{};
  std::snprintf(banner.data(), banner.size(), "%s created %s at %s", kBuildName, stamp::kBuildDate, stamp::kBuildTime);
  r_.screen.show_message(banner.data());
}

}  // namespace lumo
