// Turns the bytes a terminal sends into PC key codes (a character code, or
// 0x100 + the BIOS scan code of a key without a character).
//
//   ESC [ params final     CSI: cursor and editing keys, F-keys, modifiers
//   ESC [ < b ; x ; y M|m  a mouse report (SGR form): button b pressed (M)
//                          or released (m) at column x, row y (from 1)
//   ESC [ M b x y          a mouse report of the older forms: swallowed
//   ESC [ [ A..E           Linux console F1-F5
//   ESC O final            SS3: cursor keys, F1-F4
//   ESC ESC sequence       Alt + that F-key (Esc typed before an F-key)
//   ESC byte               Alt + that key (meta sends escape)
//   ESC, nothing in time   the Esc key
//   UTF-8 character        its CP437 code when the code page has it
//   any other byte         itself (0x7F Backspace becomes 0x08)
//
// A plain class with no terminal: it is fed bytes with the time each arrived
// (milliseconds of a monotonic clock) and asked for keys at a given time, so
// the Esc wait can be tested without sleeping.
//
// A sequence that is never a key (an unknown one, a malformed or foreign
// mouse report, one too long to hold) is swallowed whole: when it breaks off
// (too long, or its end late), the parameter bytes that still come and its
// final byte are dropped too, so that none of them is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/pc.h"

namespace lumo {

class KeyDecoder {
 public:
  using Millis = std::int64_t;
  // An ESC followed by another byte within this wait is Alt or a sequence.
  static constexpr Millis kEscapeWait = 40;

  enum class Encoding { kUtf8, kLatin1 };
  explicit KeyDecoder(Encoding encoding = Encoding::kUtf8) : encoding_(encoding) {}

  void feed(std::uint8_t byte, Millis now);
  void feed(std::string_view bytes, Millis now);

  // The next complete key or mouse report, or nothing while the bytes held
  // are not yet one (or were swallowed, like an unknown sequence). A mouse
  // report's row and column are the terminal's cell, counted from 0.
  std::optional<Input> next_input(Millis now);
  // The next complete key; mouse reports before it are dropped.
  std::optional<KeyCode> next(Millis now);

  // When next() can answer for the bytes held even if no byte comes: the
  // time a pending ESC or partial sequence runs out, or the time of the last
  // byte when a key is already complete. Nothing when no bytes are held.
  std::optional<Millis> deadline() const;

  bool holds_bytes() const { return !bytes_.empty(); }
  void clear() {
    bytes_.clear();
    dropping_tail_ = false;
  }

 private:
  struct Byte {
    std::uint8_t value;
    Millis time;
  };
  struct Parse {
    bool need_more = false;      // the bytes held are the start of a longer key
    std::size_t length = 0;      // bytes taken
    std::optional<KeyCode> key;  // nothing: the bytes are swallowed
    int fkey = 0;                // 1-12 when the key is an F-key
    std::optional<MouseEvent> mouse = std::nullopt;
    bool drop_tail = false;  // a sequence broke off: drop the rest of it as it comes
  };
  static Parse pending() {
    Parse p;
    p.need_more = true;
    return p;
  }
  // A sequence that broke off after `length` bytes: they are swallowed, and
  // the rest of it when it comes.
  static Parse broken_off(std::size_t length) {
    Parse p;
    p.length = length;
    p.drop_tail = true;
    return p;
  }

  Parse parse_at(std::size_t i, bool no_more) const;
  Parse parse_escape(std::size_t i, bool no_more) const;
  Parse parse_csi(std::size_t i, bool no_more) const;
  Parse parse_sgr_mouse(std::size_t i, bool no_more) const;
  Parse parse_ss3(std::size_t i, bool no_more) const;
  Parse parse_multibyte(std::size_t i, bool no_more) const;

  // Drops the tail of a broken-off sequence from the front of the bytes.
  void drop_tail();

  Encoding encoding_;
  std::deque<Byte> bytes_;
  bool dropping_tail_ = false;
  Millis tail_time_ = 0;  // when the last byte of the broken-off sequence came
};

}  // namespace lumo
