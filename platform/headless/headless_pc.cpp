/*
 * Plays the PC from memory: keys come from queued bursts, the clock from a counter, and screen
 * text is read back out of video memory. The push methods fill the queue and read_input empties it
 * from the front, while key_waiting and read_waiting_byte look only into a burst that a read has
 * begun. Whole-file writes and printer opens ask the fault plan before the real work.
 */
#include "platform/headless/headless_pc.h"

#include <algorithm>
#include <cerrno>

#include "platform/headless/faulty_print_device.h"
#include "platform/key_codes.h"
#include "platform/printer/print_device.h"

namespace lumo {

ReplaceResult HeadlessPc::write_whole(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (const int error = faults_.before_open()) {
    errno = error;
    return ReplaceResult::cannot_create;
  }
  std::size_t taken = 0;
  if (const int error = faults_.before_write(bytes.size(), taken)) {
    errno = error;  // the new file never takes the old one's place
    return ReplaceResult::short_write;
  }
  return Pc::write_whole(path, bytes);
}

std::unique_ptr<PrintDevice> HeadlessPc::open_printer(std::string_view name, SpoolMode mode) {
  if (const int error = faults_.before_open()) {
    errno = error;
    return nullptr;
  }
  std::unique_ptr<PrintDevice> device = open_print_device(name, mode);
  if (!device) return nullptr;
  // The device keeps a reference to faults_, so it must not outlive this object.
  return std::make_unique<FaultyPrintDevice>(std::move(device), faults_);
}

void HeadlessPc::push_keys(const std::vector<KeyCode>& keys) {
  for (KeyCode k : keys) bursts_.push_back({k});
}

void HeadlessPc::push_text(std::string_view text) {
  // Cast by way of unsigned char, so that where char is signed byte 0x84 gives key 0x84 and not
  // 0xFF84.
  for (char c : text) bursts_.push_back({static_cast<KeyCode>(static_cast<unsigned char>(c))});
}

void HeadlessPc::push_burst(const std::vector<KeyCode>& keys) {
  if (!keys.empty()) bursts_.emplace_back(keys.begin(), keys.end());
}

void HeadlessPc::push_inputs(const std::vector<Input>& inputs) {
  if (!inputs.empty()) bursts_.emplace_back(inputs.begin(), inputs.end());
}

std::size_t HeadlessPc::keys_left() const {
  std::size_t n = 0;
  for (const auto& b : bursts_) n += b.size();
  return n;
}

Input HeadlessPc::read_input() {
  present();
  if (in_burst_ && !bursts_.empty() && bursts_.front().empty()) bursts_.pop_front();
  while (!bursts_.empty() && bursts_.front().empty()) bursts_.pop_front();
  if (bursts_.empty()) throw KeysExhausted{};
  in_burst_ = true;
  const Input input = bursts_.front().front();
  // An emptied burst stays at the front until the next read, so that key_waiting does not look
  // into the burst behind it. With A and B in one burst and C in the next, it is true after A but
  // false after B, though C is still queued.
  bursts_.front().pop_front();
  return input;
}

namespace {

// The first key of a burst, past the mouse reports before it.
template <typename Burst>
auto first_key(Burst& burst) {
  return std::find_if(burst.begin(), burst.end(), [](const Input& in) { return std::holds_alternative<KeyCode>(in); });
}

}  // namespace

bool HeadlessPc::key_waiting() {
  return in_burst_ && !bursts_.empty() && first_key(bursts_.front()) != bursts_.front().end();
}

// DOS function 08h: a key without a character comes as 0 and then its scan
// code; here the whole key is taken at once and its character (or 0) returned.
int HeadlessPc::read_waiting_byte() {
  if (!key_waiting()) return -1;
  auto& burst = bursts_.front();
  const auto at = first_key(burst);
  const KeyCode key = std::get<KeyCode>(*at);
  burst.erase(at);
  // F1 (0x13B) is used up and gives 0, 'A' gives 65; -1 is left to mean no key.
  return key < key::FirstExtended ? key : 0;
}

std::uint32_t HeadlessPc::hundredths_since_midnight() {
  const std::uint32_t now = clock_;
  // The caller gets the time before the step: at 8639999 with a step of 1, this call returns
  // 8639999 and the next one 0.
  clock_ = (clock_ + clock_step_) % kDay;
  return now;
}

int HeadlessPc::run_shell(std::string_view banner) {
  ++shells_run_;
  shell_banner_ = banner;
  if (shell_action_) shell_action_();
  return 0;
}

void HeadlessPc::exit_process(int status) {
  present();
  throw ProcessExit{status};
}

std::string HeadlessPc::row_text(int row) const {
  std::string out;
  for (int col = 0; col < kScreenCols; ++col) out += static_cast<char>(char_at(row, col));
  return out;
}

std::string HeadlessPc::row_trimmed(int row) const {
  std::string out = row_text(row);
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return out;
}

// A cell is two bytes, character then attribute: column 3 has them at bytes 6 and 7 of its row.
std::uint8_t HeadlessPc::char_at(int row, int col) const { return video()[row * kRowBytes + col * 2]; }
std::uint8_t HeadlessPc::attr_at(int row, int col) const { return video()[row * kRowBytes + col * 2 + 1]; }

std::string HeadlessPc::screen_text() const {
  std::string out;
  for (int row = 0; row < kScreenRows; ++row) {
    if (row) out += '\n';
    out += row_trimmed(row);
  }
  return out;
}

}  // namespace lumo
