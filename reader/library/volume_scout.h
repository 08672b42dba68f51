// Looks ahead of a lookup over many volumes, on helper threads: whether each
// volume may be passed over without opening it (its file's state as the
// record of names has it, without the name) takes a look at the file's
// state, and on thousands of volumes those looks are most of the lookup.
//
//   volumes   0 1 2 3 4 5 6 7 ...
//   lookup    ^ takes them in order, each one's answer found ahead or now
//   helpers       ^ ^ ^ claim the next ones not yet claimed
//
// The lookup never waits for a helper: a volume a helper has not answered
// yet is answered by the lookup itself (the machine may not be running the
// helper), so the answers are those the lookup alone would give. Helpers
// stop when the scout is dropped, after the volume they are on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lumo {

class VolumeScout {
 public:
  // Whether volume i (0 .. count - 1) may be passed over unopened; called
  // from the helpers and the lookup at once, so it must be safe to.
  using Passable = std::function<bool(std::size_t)>;

  VolumeScout(std::size_t count, unsigned helpers, Passable passable);
  ~VolumeScout();
  VolumeScout(const VolumeScout&) = delete;
  VolumeScout& operator=(const VolumeScout&) = delete;

  // The answer for volume i, which the lookup takes once, in order.
  bool passable(std::size_t i);

  // How many helpers a lookup over `count` volumes is worth: none for a few
  // (starting a thread costs more than the looks it would take over).
  static unsigned helpers_for(std::size_t count);

 private:
  enum State : std::uint8_t { kFree, kBusy, kPassable, kToOpen, kTaken };
  void help();

  Passable passable_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::size_t count_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> helpers_;
};

}  // namespace lumo
