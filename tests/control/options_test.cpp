#include <gtest/gtest.h>

#include "reader/control/startup.h"

namespace lumo {
namespace {

TEST(ParseOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string base_name;
    std::string color_file;
    bool retrace_wait;
  };
  const Case cases[] = {
      {{}, "lumo", "colors.hdx", false},
      {{"-s", "/S"}, "lumo", "colors.hdx", false},
      {{"-sfast"}, "lumo", "colors.hdx", true},
      {{"lib1", "lib2"}, "lib2", "colors.hdx", false},
      {{"-cblue.col", "lib1"}, "lib1", "blue.col", false},
      {{"lib1", "/Cblue.col"}, "lib1", "blue.col", false},
      {{"-c"}, "lumo", "", false},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse_options(c.args);
    EXPECT_FALSE(parsed.invalid_option);
    EXPECT_EQ(parsed.options.base_name, c.base_name);
    EXPECT_EQ(parsed.options.color_file_name, c.color_file);
    EXPECT_EQ(parsed.options.retrace_wait, c.retrace_wait);
  }
}

TEST(ParseOptions, ResumeIsALongOptionOfItsOwn) {
  const ParsedOptions parsed = parse_options({"lib1", "--resume"});
  EXPECT_FALSE(parsed.invalid_option);
  EXPECT_TRUE(parsed.options.resume);
  EXPECT_EQ(parsed.options.base_name, "lib1");
  EXPECT_FALSE(parse_options({"lib1"}).options.resume);
  EXPECT_TRUE(parse_options({"--resumes"}).invalid_option) << "only the whole word";
  EXPECT_TRUE(parse_options({"--cursor-follows"}).options.cursor_follows);
}

TEST(ParseOptions, InvalidOptionStopsBeforeLaterArguments) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, {"/"}, {"-x"}, {"lib1", "-x", "lib2"}, {"-\x82"}}) {
    const ParsedOptions parsed = parse_options(args);
    ASSERT_TRUE(parsed.invalid_option);
    EXPECT_NE(parsed.options.base_name, "lib2");
  }
  const ParsedOptions parsed = parse_options({"lib1", "-x", "lib2"});
  EXPECT_EQ(*parsed.invalid_option, "-x");
  EXPECT_EQ(parsed.options.base_name, "lib1");
  EXPECT_EQ(invalid_option_message("-x"), "Invalid program option: \"-x\"\n");
}

}  // namespace
}  // namespace lumo
