#include "reader/library/volume_scout.h"

#include <algorithm>
#include <system_error>

namespace lumo {

namespace {

// Below this many volumes the lookup looks at them all alone.
constexpr std::size_t kFewVolumes = 256;
constexpr unsigned kMaxHelpers = 3;

}  // namespace

unsigned VolumeScout::helpers_for(std::size_t count) {
  if (count < kFewVolumes) return 0;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxHelpers);
}

VolumeScout::VolumeScout(std::size_t count, unsigned helpers, Passable passable)
    : passable_(std::move(passable)), states_(std::make_unique<std::atomic<std::uint8_t>[]>(count)), count_(count) {
  for (std::size_t i = 0; i < count_; ++i) states_[i].store(kFree, std::memory_order_relaxed);
  for (unsigned h = 0; h < helpers; ++h) {
    try {
      helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the lookup looks at the rest itself
    }
  }
}

VolumeScout::~VolumeScout() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& t : helpers_) t.join();
}

void VolumeScout::help() {
  while (!stop_.load(std::memory_order_relaxed)) {
    const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return;
    std::uint8_t expected = kFree;
    if (!states_[i].compare_exchange_strong(expected, kBusy, std::memory_order_relaxed)) continue;  // the lookup has it
    const bool answer = passable_(i);
    states_[i].store(answer ? kPassable : kToOpen, std::memory_order_release);
  }
}

bool VolumeScout::passable(std::size_t i) {
  std::uint8_t state = kFree;
  // Unclaimed: the lookup claims it, so that no helper starts on it.
  if (states_[i].compare_exchange_strong(state, kTaken, std::memory_order_acquire)) return passable_(i);
  if (state == kPassable || state == kToOpen) return state == kPassable;
  return passable_(i);  // a helper is on it: look again rather than wait for it
}

}  // namespace lumo
