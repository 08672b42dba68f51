// Turns the bytes a terminal sends into PC key codes (a character code, or
// 0x100 + the BIOS scan code of a key without a character).
//
//   ESC [ params final     CSI: cursor and editing keys, F-keys, modifiers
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

  // The next complete key, or nothing while the bytes held are not yet a key
  // (or were swallowed, like an unknown sequence).
  std::optional<KeyCode> next(Millis now);

  // When next() can answer for the bytes held even if no byte comes: the
  // time a pending ESC or partial sequence runs out, or the time of the last
  // byte when a key is already complete. Nothing when no bytes are held.
  std::optional<Millis> deadline() const;

  bool holds_bytes() const { return !bytes_.empty(); }
  void clear() { bytes_.clear(); }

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
  };
  static Parse pending() {
    Parse p;
    p.need_more = true;
    return p;
  }

  Parse parse_at(std::size_t i, bool no_more) const;
  Parse parse_escape(std::size_t i, bool no_more) const;
  Parse parse_csi(std::size_t i, bool no_more) const;
  Parse parse_ss3(std::size_t i, bool no_more) const;
  Parse parse_multibyte(std::size_t i, bool no_more) const;

  Encoding encoding_;
  std::deque<Byte> bytes_;
};

}  // namespace lumo
