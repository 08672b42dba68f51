// A small program for the end-to-end tests: runs a TerminalPc and shows the
// PC key code of every key it reads in video memory.
//
//   row 0        "LAST <count> <code>"  (hex, three digits)
//   rows 1-22    "<count> <code>" for each key, wrapping
//   row 23       "SHELL <status>" after the shell escape
//
// F11 runs the shell escape, F12 exits with status 0, Ctrl-F12 aborts (a
// crash), Shift-F12 sets the border to the next colour, Shift-F11 waits for
// keys typed ahead and shows what read_waiting_byte gives for them on row 24
// ("DRAINED <byte> ...").
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_pc.h"
#include "platform/key_codes.h"

namespace {

void put_row(lumo::Pc& pc, int row, const std::string& text) {
  for (int col = 0; col < lumo::kScreenCols; ++col) {
    const auto i = static_cast<std::size_t>(row * lumo::kRowBytes + col * 2);
    pc.video()[i] = col < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[col]) : ' ';
    pc.video()[i + 1] = 0x07;
  }
}

std::string hex_code(lumo::KeyCode key) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03X", key);
  return buf;
}

}  // namespace

int main() {
  lumo::TerminalPc pc;
  if (!pc.start()) {
    std::fprintf(stderr, "key_printer: %s\n", pc.error().c_str());
    return 2;
  }
  put_row(pc, 0, "READY");
  int count = 0;
  for (;;) {
    const lumo::KeyCode key = pc.read_key();
    ++count;
    put_row(pc, 0, "LAST " + std::to_string(count) + " " + hex_code(key));
    put_row(pc, 1 + (count - 1) % 22, std::to_string(count) + " " + hex_code(key));
    pc.set_cursor(0, 0);
    switch (key) {
      case lumo::key::F11:
        put_row(pc, 23, "SHELL " + std::to_string(pc.run_shell("SHELL ESCAPE BANNER\n")));
        break;
      case lumo::key::F12:
        pc.keep_exit_report("KEY PRINTER DONE\n");
        pc.exit_process(0);
      case lumo::key::CtrlF12:
        pc.present();
        std::abort();
      case lumo::key::ShiftF11: {
        pc.present();
        for (int i = 0; i < 500 && !pc.key_waiting(); ++i) usleep(10000);
        usleep(100000);
        std::string drained = "DRAINED";
        while (pc.key_waiting()) {
          const int byte = pc.read_waiting_byte();
          drained += " " + (byte < 0 ? std::string("none") : hex_code(static_cast<lumo::KeyCode>(byte)));
        }
        put_row(pc, 24, drained);
        break;
      }
      case lumo::key::ShiftF12:
        pc.set_border(static_cast<std::uint8_t>((pc.border() + 1) & 0x0F));
        break;
      default:
        break;
    }
  }
}
