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
  // A key missing from the file stays empty instead of false, which lets apply_to leave that
  // option alone.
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
    // Only the start is compared, so the wording after it may change; rfind with position 0 is a
    // prefix test.
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    // An unknown key costs only its own line: resume, which follows it, still counts.
    if (std::string_view(c.text).starts_with("colour")) {
      EXPECT_EQ(p.resume, true) << "the rest is still read";
    }
  }
}

TEST(Preferences, TheOptionsGivenWin) {
  Preferences p;
  p.resume = true;
  Options options;
  // The file turns resume on, while cursor_follows, which it leaves unset, keeps its default.
  p.apply_to(options);
  EXPECT_TRUE(options.resume);
  EXPECT_FALSE(options.cursor_follows);
  Options given;
  // The option is set directly here, without parse_options, and must still beat the file.
  given.cursor_follows = true;
  Preferences off;
  off.cursor_follows_selection = false;
  off.apply_to(given);
  EXPECT_TRUE(given.cursor_follows) << "--cursor-follows beats the file's false";
}

// Each on/off setting from its default, the file, and the command line,
// where the command line wins both ways.
TEST(Preferences, TheCommandLineOverridesTheFileBothWays) {
  struct Case {
    const char* file;
    std::vector<std::string> args;
    bool resume, cursor_follows, mouse, center;
  };
  // The first row gives the defaults, where center alone is on. The rows with one option set the
  // file against the command line, for instance "mouse = true" with "--no-mouse", which must end
  // as false.
  const Case cases[] = {
      {"", {}, false, false, false, true},
      {"resume = true\nmouse = true\ncenter = false\ncursor_follows_selection = true\n", {}, true, true, true, false},
      {"mouse = true\n", {"--no-mouse"}, false, false, false, true},
      {"mouse = false\n", {"--mouse"}, false, false, true, true},
      {"center = false\n", {"--center"}, false, false, false, true},
      {"center = true\n", {"--no-center"}, false, false, false, false},
      {"resume = true\n", {"--no-resume"}, false, false, false, true},
      {"cursor_follows_selection = true\n", {"--no-cursor-follows"}, false, false, false, true},
      {"cursor_follows_selection = false\n", {"--cursor-follows"}, false, true, false, true},
      // The last of a pair on the command line wins, whatever the file says.
      {"mouse = false\n", {"--no-mouse", "--mouse"}, false, false, true, true},
      {"mouse = true\n", {"--mouse", "--no-mouse"}, false, false, false, true},
      // A setting the command line leaves alone still comes from the file.
      {"resume = true\ncenter = false\n", {"--mouse"}, true, false, true, false},
  };
  for (const Case& c : cases) {
    // The trace shows the file text and the first argument only, so the two rows with a pair of
    // options are told apart by which comes first.
    SCOPED_TRACE(std::string(c.file) + (c.args.empty() ? "" : " " + c.args.front()));
    ParsedOptions parsed = parse_options(c.args);
    ASSERT_FALSE(parsed.invalid_option);
    std::vector<std::string> problems;
    // The command line is parsed first and the file applied on top, so the options must remember
    // what was given. "--no-mouse" leaves mouse at its default false, and the value alone could
    // not show that it should beat "mouse = true" in the file.
    parse_preferences(c.file, "lumo.toml", problems).apply_to(parsed.options);
    // Preferences are applied before this check, but a problem here means the row itself is
    // written wrongly.
    EXPECT_TRUE(problems.empty());
    const Options& o = parsed.options;
    EXPECT_EQ(o.resume, c.resume);
    EXPECT_EQ(o.cursor_follows, c.cursor_follows);
    EXPECT_EQ(o.mouse, c.mouse);
    EXPECT_EQ(o.center, c.center);
  }
}

TEST(Preferences, EverySettingHasItsPairOfLongOptions) {
  // A new on/off setting belongs in this list as well, so that both of its spellings are checked.
  for (const char* word : {"resume", "cursor-follows", "mouse", "center"}) {
    SCOPED_TRACE(word);
    const std::string on = std::string("--") + word;
    const std::string off = std::string("--no-") + word;
    EXPECT_FALSE(parse_options({on}).invalid_option);
    EXPECT_FALSE(parse_options({off}).invalid_option);
    // Without the second dash, as in "--noresume", the word is refused, and so is a longer one
    // such as "--no-resumes".
    EXPECT_TRUE(parse_options({std::string("--no") + word}).invalid_option) << "spelled exactly";
    EXPECT_TRUE(parse_options({off + "s"}).invalid_option);
  }
  // Help, version and list are requests and have no stored setting to turn off, so their negative
  // forms are invalid options.
  for (const char* action : {"--no-help", "--no-version", "--no-list"})
    EXPECT_TRUE(parse_options({action}).invalid_option) << action << ": an action has no \"--no-\" form";
}

}  // namespace
}  // namespace lumo
