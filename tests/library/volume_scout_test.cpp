// The look-ahead of a lookup over many volumes: the lookup takes every
// volume's answer in order and gets the answer of the question itself,
// whether a helper found it first, is on it, or never came to it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "reader/library/volume_scout.h"

namespace lumo {
namespace {

TEST(VolumeScout, AnswersAreTheQuestionsOwn) {
  struct Case {
    std::size_t count;
    unsigned helpers;
    std::size_t stop_at;  // the lookup stops taking answers there (a name found)
  };
  const Case cases[] = {{0, 3, 0}, {1, 0, 1}, {1, 3, 1}, {700, 0, 700}, {700, 1, 700}, {700, 3, 700},
                        {5000, 3, 5000}, {5000, 3, 17}, {5000, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " volumes, " << c.helpers << " helpers, stop at " << c.stop_at);
    // Each volume's answer; the calls counted to show none is lost.
    const auto calls = std::make_unique<std::atomic<int>[]>(c.count + 1);
    const auto answer = [](std::size_t i) { return i % 3 != 1 && i % 7 != 5; };
    {
      VolumeScout scout(c.count, c.helpers, [&](std::size_t i) {
        calls[i].fetch_add(1);
        return answer(i);
      });
      for (std::size_t i = 0; i < c.stop_at; ++i) EXPECT_EQ(scout.passable(i), answer(i)) << i;
    }
    for (std::size_t i = 0; i < c.stop_at; ++i) EXPECT_GE(calls[i].load(), 1) << i;
    // A volume is asked after at most twice: by a helper and by the lookup
    // that did not wait for it.
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_LE(calls[i].load(), 2) << i;
  }
}

TEST(VolumeScout, FewVolumesAreWorthNoHelper) {
  EXPECT_EQ(VolumeScout::helpers_for(0), 0u);
  EXPECT_EQ(VolumeScout::helpers_for(10), 0u);
  EXPECT_LE(VolumeScout::helpers_for(2000), 3u);
}

}  // namespace
}  // namespace lumo
