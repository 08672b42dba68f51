#include "platform/terminal/key_decoder.h"

#include <array>
#include <string>

#include "platform/key_codes.h"
#include "platform/terminal/cp437_glyphs.h"

namespace lumo {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kLongestSequence = 32;
// "ESC [ < 65535 ; 65535 ; 65535 M" has 22 bytes; room for leading zeros.
constexpr std::size_t kLongestMouseReport = 48;
constexpr int kLargestReportNumber = 65535;
// The tail of a broken-off sequence comes soon after it; a byte later than
// this is typed.
constexpr KeyDecoder::Millis kTailWait = 500;
// The older mouse report: ESC [ M and three bytes (button, column, row).
constexpr std::size_t kOldMouseReportLength = 6;

// Modifier bits of the xterm parameter m: m - 1 = shift | alt << 1 | ctrl << 2.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// A key with its PC codes alone and with Shift, Ctrl and Alt.
struct NamedKey {
  KeyCode plain, shift, ctrl, alt;
};

constexpr NamedKey kHome{key::Home, key::Home, key::CtrlHome, key::AltHome};
constexpr NamedKey kUp{key::Up, key::Up, key::CtrlUp, key::AltUp};
constexpr NamedKey kPgUp{key::PgUp, key::PgUp, key::CtrlPgUp, key::AltPgUp};
constexpr NamedKey kLeft{key::Left, key::Left, key::CtrlLeft, key::AltLeft};
constexpr NamedKey kRight{key::Right, key::Right, key::CtrlRight, key::AltRight};
constexpr NamedKey kEnd{key::End, key::End, key::CtrlEnd, key::AltEnd};
constexpr NamedKey kDown{key::Down, key::Down, key::CtrlDown, key::AltDown};
constexpr NamedKey kPgDn{key::PgDn, key::PgDn, key::CtrlPgDn, key::AltPgDn};
constexpr NamedKey kIns{key::Ins, key::Ins, key::CtrlIns, key::AltIns};
constexpr NamedKey kDel{key::Del, key::Del, key::CtrlDel, key::AltDel};

constexpr std::array<NamedKey, 12> kFunctionKeys = {{{key::F1, key::ShiftF1, key::CtrlF1, key::AltF1},
                                                     {key::F2, key::ShiftF2, key::CtrlF2, key::AltF2},
                                                     {key::F3, key::ShiftF3, key::CtrlF3, key::AltF3},
                                                     {key::F4, key::ShiftF4, key::CtrlF4, key::AltF4},
                                                     {key::F5, key::ShiftF5, key::CtrlF5, key::AltF5},
                                                     {key::F6, key::ShiftF6, key::CtrlF6, key::AltF6},
                                                     {key::F7, key::ShiftF7, key::CtrlF7, key::AltF7},
                                                     {key::F8, key::ShiftF8, key::CtrlF8, key::AltF8},
                                                     {key::F9, key::ShiftF9, key::CtrlF9, key::AltF9},
                                                     {key::F10, key::ShiftF10, key::CtrlF10, key::AltF10},
                                                     {key::F11, key::ShiftF11, key::CtrlF11, key::AltF11},
                                                     {key::F12, key::ShiftF12, key::CtrlF12, key::AltF12}}};

// F1 to F12.
constexpr NamedKey function_key(int n) { return kFunctionKeys[static_cast<std::size_t>(n - 1)]; }

// The PC gives Alt priority over Ctrl and Ctrl over Shift.
constexpr KeyCode with_modifiers(const NamedKey& key, int mods) {
  if (mods & kAlt) return key.alt;
  if (mods & kCtrl) return key.ctrl;
  if (mods & kShift) return key.shift;
  return key.plain;
}

// The final letters that CSI and SS3 sequences share: the arrows, Home,
// End and F1-F4 (ESC [ A and ESC O A are both Up).
struct LetterKey {
  NamedKey key;
  int fkey;  // 1-4 for F1-F4, else 0
};
std::optional<LetterKey> letter_key(std::uint8_t f) {
  switch (f) {
    case 'A':
      return LetterKey{kUp, 0};
    case 'B':
      return LetterKey{kDown, 0};
    case 'C':
      return LetterKey{kRight, 0};
    case 'D':
      return LetterKey{kLeft, 0};
    case 'H':
      return LetterKey{kHome, 0};
    case 'F':
      return LetterKey{kEnd, 0};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return LetterKey{function_key(f - 'P' + 1), f - 'P' + 1};
    default:
      return std::nullopt;
  }
}

// Alt with the letters A-Z.
constexpr std::array<KeyCode, 26> kAltLetters = {
    key::AltA, key::AltB, key::AltC, key::AltD, key::AltE, key::AltF, key::AltG, key::AltH, key::AltI,
    key::AltJ, key::AltK, key::AltL, key::AltM, key::AltN, key::AltO, key::AltP, key::AltQ, key::AltR,
    key::AltS, key::AltT, key::AltU, key::AltV, key::AltW, key::AltX, key::AltY, key::AltZ};
// Alt with the digits 1-9.
constexpr std::array<KeyCode, 9> kAltDigits = {key::Alt1, key::Alt2, key::Alt3, key::Alt4, key::Alt5,
                                               key::Alt6, key::Alt7, key::Alt8, key::Alt9};

// Alt + the key that typed `c` (ESC c with meta sending escape).
std::optional<KeyCode> alt_key(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return kAltLetters[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kAltLetters[static_cast<std::size_t>(c - 'A')];
  if (c >= '1' && c <= '9') return kAltDigits[static_cast<std::size_t>(c - '1')];
  switch (c) {
    case '0':
      return key::Alt0;
    case '-':
      return key::AltMinus;
    case '=':
      return key::AltEquals;
    case ']':
      return key::AltRightBracket;
    case ';':
      return key::AltSemicolon;
    case '\'':
      return key::AltQuote;
    case '`':
      return key::AltBackquote;
    case '\\':
      return key::AltBackslash;
    case ',':
      return key::AltComma;
    case '.':
      return key::AltPeriod;
    case '/':
      return key::AltSlash;
    case 0x7F:
    case 0x08:
      return key::AltBackspace;
    case 0x0D:
      return key::AltEnter;
    case 0x09:
      return key::AltTab;
    default:
      return std::nullopt;
  }
}

// The key of a `~` sequence's first parameter (xterm, tmux, Linux console, rxvt).
struct TildeKey {
  NamedKey key;
  int fkey;
};
std::optional<TildeKey> tilde_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return TildeKey{kHome, 0};  // 7: rxvt
    case 2:
      return TildeKey{kIns, 0};
    case 3:
      return TildeKey{kDel, 0};
    case 4:
    case 8:
      return TildeKey{kEnd, 0};  // 8: rxvt
    case 5:
      return TildeKey{kPgUp, 0};
    case 6:
      return TildeKey{kPgDn, 0};
    default:
      break;
  }
  if (n >= 11 && n <= 15) return TildeKey{function_key(n - 10), n - 10};
  if (n >= 17 && n <= 21) return TildeKey{function_key(n - 11), n - 11};
  if (n == 23 || n == 24) return TildeKey{function_key(n - 12), n - 12};
  // Linux console and rxvt: Shift-F3 to Shift-F10 (Shift-F1 and Shift-F2 are
  // the same as F11 and F12 there).
  const auto shifted = [](int f) {
    const NamedKey k = function_key(f);
    return TildeKey{NamedKey{k.shift, k.shift, k.ctrl, k.alt}, f};
  };
  if (n == 25 || n == 26) return shifted(n - 22);
  if (n == 28 || n == 29) return shifted(n - 23);
  if (n >= 31 && n <= 34) return shifted(n - 24);
  return std::nullopt;
}

// CSI parameters "p1;p2" as numbers; false for anything else (private
// markers, more parameters, sub-parameters).
bool csi_numbers(const std::string& params, int& p1, int& p2) {
  p1 = 1;
  p2 = 1;
  int* target = &p1;
  bool have_digit = false;
  int value = 0;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (value > 9999) return false;
      value = value * 10 + (c - '0');
      have_digit = true;
    } else if (c == ';' && target == &p1) {
      if (have_digit) p1 = value;
      target = &p2;
      value = 0;
      have_digit = false;
    } else {
      return false;
    }
  }
  if (have_digit) *target = value;
  return true;
}

// "b;x;y" as three numbers of at most kLargestReportNumber; false for
// anything else (a missing or extra number, another byte).
bool report_numbers(const std::string& params, std::array<int, 3>& numbers) {
  std::size_t n = 0;
  int value = 0;
  bool have_digit = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > kLargestReportNumber) return false;
      have_digit = true;
    } else if (c == ';' && have_digit && n + 1 < numbers.size()) {
      numbers[n++] = value;
      value = 0;
      have_digit = false;
    } else {
      return false;
    }
  }
  if (!have_digit || n + 1 != numbers.size()) return false;
  numbers[n] = value;
  return true;
}

// The button byte of a mouse report: bits 0-1 the button (0 left, 1 middle,
// 2 right), bits 2-4 Shift, Alt and Ctrl (not told apart here), bit 5 a
// motion, bit 6 the wheel (0 up, 1 down, 2 and 3 sideways), bit 7 the extra
// buttons. Only presses and releases of the three buttons and the vertical
// wheel's notches are reports; the rest is nothing.
std::optional<MouseEvent> mouse_event(int button, int x, int y, bool released) {
  constexpr int kMotion = 32;
  constexpr int kWheel = 64;
  constexpr int kExtraButtons = 128;
  if (x < 1 || y < 1 || (button & (kMotion | kExtraButtons)) != 0) return std::nullopt;
  MouseEvent event;
  event.row = y - 1;
  event.col = x - 1;
  event.released = released;
  const int low = button & 3;
  if (button & kWheel) {
    if (released || low > 1) return std::nullopt;
    event.button = low == 0 ? MouseButton::kWheelUp : MouseButton::kWheelDown;
    return event;
  }
  if (low == 3) return std::nullopt;
  event.button = low == 0 ? MouseButton::kLeft : low == 1 ? MouseButton::kMiddle : MouseButton::kRight;
  return event;
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte, Millis now) { bytes_.push_back({byte, now}); }

void KeyDecoder::feed(std::string_view bytes, Millis now) {
  for (char c : bytes) feed(static_cast<std::uint8_t>(c), now);
}

std::optional<Input> KeyDecoder::next_input(Millis now) {
  while (!bytes_.empty()) {
    if (dropping_tail_) {
      drop_tail();
      if (bytes_.empty()) break;
    }
    const bool no_more = now - bytes_.back().time >= kEscapeWait;
    const Parse p = parse_at(0, no_more);
    if (p.need_more) return std::nullopt;
    tail_time_ = bytes_[p.length - 1].time;
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(p.length));
    dropping_tail_ = p.drop_tail;
    if (p.key) return Input{*p.key};
    if (p.mouse) return Input{*p.mouse};
  }
  return std::nullopt;
}

std::optional<KeyCode> KeyDecoder::next(Millis now) {
  while (const auto input = next_input(now)) {
    if (const KeyCode* key = std::get_if<KeyCode>(&*input)) return *key;
  }
  return std::nullopt;
}

// Parameter and intermediate bytes go, and the final byte that ends them;
// a byte of any other kind, or one that came late, is read anew.
void KeyDecoder::drop_tail() {
  while (!bytes_.empty()) {
    const Byte b = bytes_.front();
    if (b.value < 0x20 || b.value > 0x7E || b.time - tail_time_ > kTailWait) {
      dropping_tail_ = false;
      return;
    }
    bytes_.pop_front();
    tail_time_ = b.time;
    if (b.value >= 0x40) {
      dropping_tail_ = false;
      return;
    }
  }
}

std::optional<KeyDecoder::Millis> KeyDecoder::deadline() const {
  if (bytes_.empty()) return std::nullopt;
  const Millis last = bytes_.back().time;
  return parse_at(0, false).need_more ? last + kEscapeWait : last;
}

KeyDecoder::Parse KeyDecoder::parse_at(std::size_t i, bool no_more) const {
  const std::uint8_t b = bytes_[i].value;
  if (b == kEsc) return parse_escape(i, no_more);
  if (b >= 0x80) return parse_multibyte(i, no_more);
  if (b == 0x7F) return {false, 1, key::Backspace};
  if (b == 0x00) return {false, 1, key::CtrlAt};
  return {false, 1, static_cast<KeyCode>(b)};
}

KeyDecoder::Parse KeyDecoder::parse_escape(std::size_t i, bool no_more) const {
  if (i + 1 >= bytes_.size()) return no_more ? Parse{false, 1, key::Esc} : pending();
  // A byte that came after the wait is a key of its own.
  if (bytes_[i + 1].time - bytes_[i].time >= kEscapeWait) return {false, 1, key::Esc};
  const std::uint8_t c = bytes_[i + 1].value;
  if (c == '[') return parse_csi(i, no_more);
  if (c == 'O') return parse_ss3(i, no_more);
  if (c == kEsc) {
    // Esc typed before an F-key is Alt + that F-key (the Linux console has no
    // Alt-F8 to F10 of its own); before anything else it is just Esc.
    const Parse inner = parse_escape(i + 1, no_more);
    if (inner.need_more) return inner;
    if (inner.fkey != 0) return {false, 1 + inner.length, function_key(inner.fkey).alt, inner.fkey};
    return {false, 1, key::Esc};
  }
  if (const auto alt = alt_key(c)) return {false, 2, *alt};
  return {false, 1, key::Esc};
}

KeyDecoder::Parse KeyDecoder::parse_csi(std::size_t i, bool no_more) const {
  std::size_t j = i + 2;
  const std::size_t size = bytes_.size();
  if (j >= size) return no_more ? Parse{false, 2, key::AltLeftBracket} : pending();
  if (bytes_[j].value == '<') return parse_sgr_mouse(i, no_more);
  if (bytes_[j].value == 'M') {
    // A mouse report of the older forms: never asked for, swallowed whole.
    if (size - i < kOldMouseReportLength) return no_more ? Parse{false, size - i, std::nullopt} : pending();
    return {false, kOldMouseReportLength, std::nullopt};
  }
  if (bytes_[j].value == '[') {
    // Linux console F1-F5: ESC [ [ A..E.
    if (j + 1 >= size) return no_more ? Parse{false, size - i, std::nullopt} : pending();
    const std::uint8_t f = bytes_[j + 1].value;
    if (f >= 'A' && f <= 'E') {
      const int n = f - 'A' + 1;
      return {false, 4, function_key(n).plain, n};
    }
    return {false, 4, std::nullopt};
  }
  std::string params;
  bool intermediate = false;
  for (; j < size; ++j) {
    if (j - i >= kLongestSequence) return broken_off(j - i);
    const std::uint8_t b = bytes_[j].value;
    // rxvt ends modified keys with '$' (Shift) instead of '~'.
    const bool rxvt_shift = b == '$' && !params.empty();
    if (b >= 0x30 && b <= 0x3F) {
      params += static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F && !rxvt_shift) {
      intermediate = true;
    } else if ((b >= 0x40 && b <= 0x7E) || rxvt_shift) {
      Parse done{false, j - i + 1, std::nullopt};
      int p1 = 1;
      int p2 = 1;
      if (intermediate || !csi_numbers(params, p1, p2)) return done;
      int mods = p2 > 1 ? p2 - 1 : 0;
      const auto named = [&](const NamedKey& key, int fkey) {
        done.key = with_modifiers(key, mods);
        done.fkey = fkey;
        return done;
      };
      if (const auto letter = letter_key(b)) return named(letter->key, letter->fkey);
      switch (b) {
        case 'Z':
          done.key = key::ShiftTab;
          return done;
        case '^':
          mods |= kCtrl;
          break;  // rxvt
        case '@':
          mods |= kCtrl | kShift;
          break;  // rxvt
        case '$':
          mods |= kShift;
          break;  // rxvt
        case '~':
          break;
        default:
          return done;
      }
      if (const auto key = tilde_key(p1)) return named(key->key, key->fkey);
      return done;
    } else {
      // Not part of a sequence: drop what came so far, read this byte anew.
      return {false, j - i, std::nullopt};
    }
  }
  return no_more ? broken_off(size - i) : pending();
}

KeyDecoder::Parse KeyDecoder::parse_sgr_mouse(std::size_t i, bool no_more) const {
  const std::size_t size = bytes_.size();
  std::string params;
  bool intermediate = false;
  for (std::size_t j = i + 3; j < size; ++j) {
    if (j - i >= kLongestMouseReport) return broken_off(j - i);
    const std::uint8_t b = bytes_[j].value;
    if (b >= 0x30 && b <= 0x3F) {
      params += static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F) {
      intermediate = true;
    } else if (b >= 0x40 && b <= 0x7E) {
      Parse done{false, j - i + 1, std::nullopt};
      std::array<int, 3> n{};
      if ((b == 'M' || b == 'm') && !intermediate && report_numbers(params, n))
        done.mouse = mouse_event(n[0], n[1], n[2], b == 'm');
      return done;
    } else {
      return {false, j - i, std::nullopt};  // read this byte anew
    }
  }
  return no_more ? broken_off(size - i) : pending();
}

KeyDecoder::Parse KeyDecoder::parse_ss3(std::size_t i, bool no_more) const {
  std::size_t j = i + 2;
  const std::size_t size = bytes_.size();
  if (j >= size) return no_more ? Parse{false, 2, key::AltO} : pending();
  // Some terminals put a modifier digit between O and the final (ESC O 2 P).
  int mods = 0;
  if (bytes_[j].value >= '1' && bytes_[j].value <= '9') {
    mods = bytes_[j].value - '1';
    if (++j >= size) return no_more ? Parse{false, size - i, std::nullopt} : pending();
  }
  const std::uint8_t f = bytes_[j].value;
  Parse done{false, j - i + 1, std::nullopt};
  const auto named = [&](const NamedKey& key, int fkey) {
    done.key = with_modifiers(key, mods);
    done.fkey = fkey;
    return done;
  };
  if (const auto letter = letter_key(f)) return named(letter->key, letter->fkey);
  switch (f) {
    case 'M':
      done.key = key::Enter;
      return done;  // keypad Enter in application mode
    default:
      if (f < 0x20 || f > 0x7E) done.length = j - i;  // not a sequence byte: read it anew
      return done;
  }
}

// A character of more than one byte: UTF-8, or a Latin-1 byte on a terminal
// that is not UTF-8. It becomes its CP437 code, or nothing.
KeyDecoder::Parse KeyDecoder::parse_multibyte(std::size_t i, bool no_more) const {
  const std::uint8_t lead = bytes_[i].value;
  const auto cp437 = [](char32_t ch) {
    const auto code = unicode_to_cp437(ch);
    return code ? std::optional<KeyCode>(*code) : std::nullopt;
  };
  if (encoding_ == Encoding::kLatin1) return {false, 1, cp437(lead)};
  std::size_t length = 0;
  char32_t ch = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, smallest = 0x10000;
  } else {
    return {false, 1, std::nullopt};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= bytes_.size()) return no_more ? Parse{false, k, std::nullopt} : pending();
    const std::uint8_t b = bytes_[i + k].value;
    if ((b & 0xC0) != 0x80) return {false, k, std::nullopt};
    ch = (ch << 6) | (b & 0x3F);
  }
  if (ch < smallest) return {false, length, std::nullopt};
  return {false, length, cp437(ch)};
}

}  // namespace lumo
