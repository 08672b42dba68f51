// The program itself: exit statuses, messages, and the stamp command.
#include <gtest/gtest.h>

#include <cstdlib>

#include "hdx/trailer.h"
#include "hdxbuild_run.h"
#include "source_tree.h"

namespace {

using probe::Outcome;
Outcome run(const std::string& args) { return probe::run_hdxbuild(args); }

TEST(Cli, BuildsAndReportsFaultsWithExitStatus) {
  probe::TempDir dir("cli");
  dir.write({{"src/library.toml", "entry = \"Main\"\n[[domain]]\nname = \"d\"\n[[domain.volume]]\nnumber = 1\n"
                                  "file = \"v.ddb\"\nsources = \"v\"\n"},
             {"src/v/main.hdx", "name: Main\nlink A: Gone\n---\nhello\n"}});
  const std::string src = (dir.path() / "src").string();
  const std::string out = (dir.path() / "out").string();
  Outcome bad = run("build " + src + " -o " + out);
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.output.find("main.hdx:2: unknown document \"Gone\""), std::string::npos) << bad.output;
  EXPECT_FALSE(std::filesystem::exists(out));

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
  dir.write({{"a.bin", "first"}, {"b.bin", ""}});
  const auto a = dir.path() / "a.bin";
  const auto b = dir.path() / "b.bin";
  EXPECT_EQ(run("stamp " + a.string() + " " + b.string()).status, 0);
  for (const auto& f : {a, b}) {
    std::ifstream in(f, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(hdx::has_valid_trailer(bytes)) << f;
  }
  EXPECT_EQ(std::filesystem::file_size(a), 5u + 14u);

  // A stamped program stays executable.
  namespace fs = std::filesystem;
  fs::permissions(a, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
  EXPECT_EQ(run("stamp " + a.string()).status, 0);
  EXPECT_EQ(fs::status(a).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  Outcome missing = run("stamp " + (dir.path() / "nope").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("nope"), std::string::npos);
}

}  // namespace
