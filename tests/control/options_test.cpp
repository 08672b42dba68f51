/*
 * Checks how program arguments become Options, and the texts printed about them. parse_options
 * takes the arguments in order, without the program name, and returns the options together with
 * the first invalid one, if there was one. What was read before a bad argument is kept, and what
 * follows it is not looked at. One test writes real files, because an argument starting with "/"
 * can be either an option or the path of a library. The last test ties the usage text to the table
 * of long options.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "reader/control/long_options.h"
#include "reader/control/startup.h"
#include "reader/control/usage_text.h"
#include "tests/support/test_reader.h"

namespace lumo {
namespace {

TEST(ParseOptions, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string base_name;
    std::string color_file;
    bool retrace_wait;
  };
  // Each s option flips the retrace wait: "-s" with "/S" turns it on and off again, while "-sfast"
  // flips it once and the letters after the s are ignored. Of two library names the last wins, and
  // a bare "-c" leaves the colour file name empty.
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
  // These cover a lone "-" or "/", an unknown letter, a bad option between two names, and a byte
  // outside ASCII.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, {"/"}, {"-x"}, {"lib1", "-x", "lib2"}, {"-\x82"}}) {
    const ParsedOptions parsed = parse_options(args);
    ASSERT_TRUE(parsed.invalid_option);
    // Where lib2 is given it follows the bad option, so it must not become the base name.
    EXPECT_NE(parsed.options.base_name, "lib2");
  }
  const ParsedOptions parsed = parse_options({"lib1", "-x", "lib2"});
  EXPECT_EQ(*parsed.invalid_option, "-x");
  EXPECT_EQ(parsed.options.base_name, "lib1");
  EXPECT_EQ(invalid_option_message("-x"), "Invalid program option: \"-x\"\n");
}

TEST(ParseOptions, SlashArgumentNamingAFileIsTheLibrary) {
  testing::TempDir dir;
  // Both files hold the same configuration; only the names differ, so one is found by adding
  // ".cfg" and the other just as given.
  dir.write("lib.cfg", "Config\nentry E\nendconfig\n");
  dir.write("plain", "Config\nentry E\nendconfig\n");
  const std::string folder = dir.path().string();
  struct Case {
    std::string arg;
    bool library;  // else an invalid option
  };
  const Case cases[] = {
      {folder + "/lib", true},      // with ".cfg" added
      {folder + "/lib.cfg", true},  // as given
      {folder + "/plain", true},    // as given, no ".cfg"
      {folder + "/absent", false},  // no such file
      {folder, false},              // a folder is not a library
      {"/", false},
      {"/q", false},
      {"/Xyz", false},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = parse_options({c.arg});
    EXPECT_EQ(parsed.invalid_option.has_value(), !c.library) << c.arg;
    if (c.library) {
      // The base name stays as typed: ".cfg" is tried in the search but not added to the name.
      EXPECT_EQ(parsed.options.base_name, c.arg);
    }
  }
  // The one-letter options that begin with "/" are unchanged.
  const ParsedOptions parsed = parse_options({"/s", "/cmy.col"});
  // A single "/s" leaves the wait on, unlike the pair in the first test.
  EXPECT_FALSE(parsed.invalid_option);
  EXPECT_TRUE(parsed.options.retrace_wait);
  EXPECT_EQ(parsed.options.color_file_name, "my.col");
}

TEST(ParseOptions, LongOptions) {
  EXPECT_TRUE(parse_options({"--help"}).options.show_help);
  EXPECT_TRUE(parse_options({"--version"}).options.show_version);
  EXPECT_TRUE(parse_options({"lib", "--list"}).options.list_libraries);
  // Long options are spelled exactly; anything else after "--" is refused
  // as an invalid option, before the later arguments are looked at.
  for (const char* arg : {"--", "--HELP", "--hel", "--help=1", "--colors"}) {
    const ParsedOptions parsed = parse_options({arg, "lib2"});
    ASSERT_TRUE(parsed.invalid_option) << arg;
    EXPECT_EQ(*parsed.invalid_option, arg);
    // lib2 comes after the refused argument, so the default name remains.
    EXPECT_EQ(parsed.options.base_name, "lumo");
  }
  // "-" with another letter is still the one-letter option of that letter.
  EXPECT_EQ(*parse_options({"-h"}).invalid_option, "-h");
}

TEST(UsageText, NamesEveryOptionAndTheKeys) {
  const std::string usage = usage_text();
  // An option added to long_options() must also be described in the usage text, or this fails.
  for (const LongOption& option : long_options()) EXPECT_NE(usage.find(option.name), std::string::npos) << option.name;
  for (const char* text : {"-s", "-cFILE", "LUMO_PATH", "XDG_DATA_HOME", "F6", "F7", "Esc", "Alt-X", "Enter"})
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  EXPECT_EQ(version_text().rfind("lumo ", 0), 0u);
  // Names are padded to the longest one plus two spaces, so "man" gets three before its folder.
  EXPECT_EQ(library_listing({{"lumo", "/a"}, {"man", "/b/man"}}), "lumo  /a\nman   /b/man\n");
}

}  // namespace
}  // namespace lumo
