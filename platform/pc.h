// The PC the reader runs on: the stand-in for DOS and the PC BIOS.
//
// The reader sees exactly what a DOS program on a PC sees:
//
//   video memory   4000 bytes, 25 rows x 80 columns of (character, attribute),
//                  cell (row, col) at row * 160 + col * 2, code page 437
//   video mode     3 (colour text) after start-up, the mode found at start
//                  saved by the reader and set again at exit
//   cursor         row and column on display page 0
//   keyboard       INT 16h keys (a character code, or 0x100 + scan code),
//                  DOS "is a key waiting" and "read a waiting byte"
//   console        the standard error stream as a teletype at the cursor
//   printer        INT 17h status of the first port
//   clock          time of day in hundredths of a second since midnight
//   shell          a child command interpreter
//   exit           the end of the process with a status
//   files          files opened for reading, found as on a DOS disk (folder
//                  listings and stat behind them), and files written whole
//   print devices  the spooler, serial lines and files a print job goes to
//
// Everything that is the same on every backend (video memory, cursor, BIOS
// scroll, the console teletype) lives here; a backend supplies the keyboard,
// the clock, the printer status, the print devices, the child shell,
// painting and the exit. The headless backend can also make file operations
// fail (file_faults.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/input.h"

namespace lumo {

class PrintDevice;       // platform/printer/print_device.h
enum class SpoolMode;    // platform/printer/print_device.h

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kRowBytes = kScreenCols * 2;
inline constexpr int kVideoBytes = kScreenRows * kRowBytes;

using VideoMemory = std::array<std::uint8_t, kVideoBytes>;

class Pc {
 public:
  Pc();
  virtual ~Pc() = default;
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Video memory and the BIOS video services.
  VideoMemory& video() { return video_; }
  const VideoMemory& video() const { return video_; }
  std::uint8_t video_mode() const { return video_mode_; }
  void set_video_mode(std::uint8_t mode);  // clears the screen, as the BIOS does
  int display_page() const { return display_page_; }
  void set_display_page(int page) { display_page_ = page; }
  std::uint8_t border() const { return border_; }
  virtual void set_border(std::uint8_t color) { border_ = color; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  void set_cursor(int row, int col);

  // INT 10h functions 06h (up) and 07h (down): scroll the window rows
  // top..bottom, columns left..right by `lines` (0 blanks the window), the
  // freed rows filled with blanks of attribute `attr`.
  void bios_scroll(bool up, int lines, std::uint8_t attr, int top, int left, int bottom, int right);

  // Keyboard and mouse. read_input waits for the next key or mouse report
  // (the screen is brought up to date first); read_key waits for a key,
  // dropping the mouse reports before it (only the command loop acts on the
  // mouse). key_waiting and read_waiting_byte see the keys typed ahead and
  // leave the mouse reports among them where they are: a report is never
  // type-ahead to drop.
  virtual Input read_input() = 0;
  KeyCode read_key();
  virtual bool key_waiting() = 0;
  virtual int read_waiting_byte() = 0;

  // Mouse reporting (off at start): while on, the terminal reports clicks
  // and the wheel instead of selecting text itself.
  virtual void set_mouse(bool on) { mouse_ = on; }
  bool mouse() const { return mouse_; }

  // INT 17h function 02h status byte of the first printer port.
  virtual std::uint8_t printer_status() = 0;

  // Time of day in hundredths of a second since midnight (0..8639999).
  virtual std::uint32_t hundredths_since_midnight() = 0;

  // The standard error stream of DOS: a teletype that writes at the cursor
  // into video memory (CR, LF as CR LF, BEL rings, scrolls at the bottom).
  void console_write(std::string_view bytes);

  // Writes a line straight to the process's real standard error, for
  // messages given before the screen is taken over.
  virtual void write_stderr_direct(std::string_view text) = 0;

  // Keeps a report (the fatal error screen's text) to be written to the real
  // standard error once the terminal has been given back.
  void keep_exit_report(std::string text) { exit_report_ = std::move(text); }
  const std::string& exit_report() const { return exit_report_; }

  // Brings the visible screen up to date with video memory.
  virtual void present() = 0;

  // The bell of the console.
  virtual void bell() = 0;

  // The shell escape: gives the terminal back, clears it (what "cls" did),
  // writes the banner to the real standard output, runs the command
  // interpreter as a child and waits for it, then takes the terminal back and
  // repaints. Returns the child's exit status, or -1 when it could not start.
  virtual int run_shell(std::string_view banner) = 0;

  // Job control: gives the terminal back and stops the process until it is
  // continued, then takes the terminal back and repaints. Where there is no
  // job control (no terminal, an orphaned or ignoring process) it returns at
  // once.
  virtual void suspend() = 0;

  // Ends the process with the status; gives the terminal back first.
  [[noreturn]] virtual void exit_process(int status) = 0;

  // Files opened for reading, found as on a DOS disk (see files.h).
  FileSystem& files() { return files_; }

  // Writes the file whole or not at all (see file_replace.h).
  virtual ReplaceResult write_whole(const std::string& path, std::span<const std::uint8_t> bytes) {
    return replace_file(path, bytes);
  }

  // Opens the print target that the name stands for (see
  // platform/printer/print_device.h), the spooler in the mode given;
  // nothing when it cannot be opened.
  virtual std::unique_ptr<PrintDevice> open_printer(std::string_view name, SpoolMode mode) = 0;

 private:
  void console_char(std::uint8_t c);
  void console_line_feed();

  VideoMemory video_{};
  std::uint8_t video_mode_ = 3;
  int display_page_ = 0;
  std::uint8_t border_ = 0;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  std::string exit_report_;
  bool mouse_ = false;
  FileSystem files_;
};

}  // namespace lumo
