// The program itself: exit statuses, messages, and the stamp command.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hdx/trailer.h"
#include "hdxbuild_run.h"
#include "source_tree.h"

namespace {

using probe::Outcome;
Outcome run(const std::string& args) { return probe::run_hdxbuild(args); }

// Status 1 stands for a fault in the sources, 2 for a command line that cannot be carried out,
// such as a build without -o or an unknown command.
TEST(Cli, BuildsAndReportsFaultsWithExitStatus) {
  probe::TempDir dir("cli");
  dir.write({{"src/library.toml", "entry = \"Main\"\n[[domain]]\nname = \"d\"\n[[domain.volume]]\nnumber = 1\n"
                                  "file = \"v.ddb\"\nsources = \"v\"\n"},
             {"src/v/main.hdx", "name: Main\nlink A: Gone\n---\nhello\n"}});
  const std::string src = (dir.path() / "src").string();
  const std::string out = (dir.path() / "out").string();
  Outcome bad = run("build " + src + " -o " + out);
  EXPECT_EQ(bad.status, 1);
  // The link to "Gone" is on the second line of main.hdx, and the message has to point there by
  // file and line.
  EXPECT_NE(bad.output.find("main.hdx:2: unknown document \"Gone\""), std::string::npos) << bad.output;
  // A failed build must not leave even an empty output folder behind.
  EXPECT_FALSE(std::filesystem::exists(out));

  // Replaces only main.hdx; library.toml stays from the first write, so the same library now
  // builds.
  dir.write({{"src/v/main.hdx", "name: Main\n---\nhello\n"}});
  Outcome good = run("build " + src + " -o " + out + " --trailer");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / "lumo.cfg"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / "v.ddb"));
  EXPECT_EQ(run("check " + src).status, 0);
  EXPECT_EQ(run("build " + src).status, 2) << "no output folder";
  EXPECT_EQ(run("frobnicate").status, 2);
  Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("stamp"), std::string::npos);
}

TEST(Cli, StampAppendsTrailers) {
  probe::TempDir dir("stamp");
  // The empty file checks that a trailer can stand alone, with no content before it.
  dir.write({{"a.bin", "first"}, {"b.bin", ""}});
  const auto a = dir.path() / "a.bin";
  const auto b = dir.path() / "b.bin";
  EXPECT_EQ(run("stamp " + a.string() + " " + b.string()).status, 0);
  for (const auto& f : {a, b}) {
    std::ifstream in(f, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(hdx::has_valid_trailer(bytes)) << f;
  }
  // The five bytes of "first" are kept and the trailer adds 14.
  EXPECT_EQ(std::filesystem::file_size(a), 5u + 14u);

  // A stamped program stays executable.
  namespace fs = std::filesystem;
  // Sets exactly 0750. With `replace` no earlier permission bits survive, so the comparison after
  // stamping shows whether the mode was kept as a whole.
  fs::permissions(a, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
  EXPECT_EQ(run("stamp " + a.string()).status, 0);
  EXPECT_EQ(fs::status(a).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  // A file that cannot be stamped gives status 1, and the message has to name it.
  Outcome missing = run("stamp " + (dir.path() / "nope").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("nope"), std::string::npos);
}

// Every fault on a line of its own, and what the build changed said on
// the way.
TEST(Cli, CheckNamesEveryFaultAndBuildSaysWhatItChanged) {
  probe::TempDir dir("cli-all");
  // The faults are spread over two files, and over the header and text of the first, so a check
  // that stopped at the first fault would miss the others.
  dir.write({{"src/library.toml",
              "entry = \"Main\"\n[[domain]]\nname = \"d\"\n[[domain.volume]]\nnumber = 1\n"
              "file = \"v.ddb\"\nsources = \"v\"\n"},
             {"src/v/1.hdx", "name: Main\nlink A: Gone\n---\nsnow \u2603\n"},
             {"src/v/2.hdx", "name: Two\nkind: poem\n---\n"}});
  const std::string src = (dir.path() / "src").string();
  const Outcome bad = run("check " + src);
  EXPECT_EQ(bad.status, 1);
  for (const char* line : {"1.hdx:2: unknown document \"Gone\"\n",
                           "1.hdx:4: character 6: U+2603 has no place in code page 437\n", "2.hdx:2: kind is text"})
    EXPECT_NE(bad.output.find(line), std::string::npos) << line << "\n" << bad.output;

  // Both files are replaced, so no fault is left. The two curly quotes make the count of 2 in the
  // first message, and the single tab gives the second.
  dir.write({{"src/v/1.hdx", "name: Main\n---\n\u201Csnow\u201D\tman\n"}, {"src/v/2.hdx", "name: Two\n---\n"}});
  const Outcome good = run("build " + src + " -o " + (dir.path() / "out").string());
  // Changed characters and warnings are reported but do not turn the exit status into a failure.
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("hdxbuild: 2 characters of typographic punctuation"), std::string::npos) << good.output;
  EXPECT_NE(good.output.find("hdxbuild: warning: 1 tab in document text expanded"), std::string::npos) << good.output;
}

}  // namespace
