// lumo.toml: the known keys, and every fault told and ignored.
#include "reader/control/preferences.h"

#include <gtest/gtest.h>

namespace lumo {
namespace {

TEST(Preferences, KnownKeysAreRead) {
  std::vector<std::string> problems;
  const Preferences p = parse_preferences("resume = true\ncursor_follows_selection = false\nmouse = true\n", "lumo.toml",
                                          problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(p.resume, true);
  EXPECT_EQ(p.cursor_follows_selection, false);
  EXPECT_EQ(p.mouse, true);
  EXPECT_FALSE(p.center.has_value());
}

TEST(Preferences, EachFaultIsToldAndIgnored) {
  struct Case {
    const char* text;
    const char* problem;  // the start of the one line told
  };
  const Case cases[] = {
      {"colour = 3\nresume = true\n", "lumo.toml: unknown key \"colour\""},
      {"resume = \"yes\"\n", "lumo.toml: \"resume\" is true or false"},
      {"resume = 1\n", "lumo.toml: \"resume\" is true or false"},
      {"resume = true\n[resume\n", "lumo.toml:2: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const Preferences p = parse_preferences(c.text, "lumo.toml", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    if (std::string_view(c.text).starts_with("colour")) {
      EXPECT_EQ(p.resume, true) << "the rest is still read";
    }
  }
}

TEST(Preferences, TheOptionsGivenWin) {
  Preferences p;
  p.resume = true;
  Options options;
  p.apply_to(options);
  EXPECT_TRUE(options.resume);
  EXPECT_FALSE(options.cursor_follows);
  Options given;
  given.cursor_follows = true;
  Preferences off;
  off.cursor_follows_selection = false;
  off.apply_to(given);
  EXPECT_TRUE(given.cursor_follows) << "--cursor-follows beats the file's false";
}

}  // namespace
}  // namespace lumo
