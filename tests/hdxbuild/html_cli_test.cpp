// `hdxbuild html` as a user runs it: what it says, its exit statuses, and
// the folder it writes.
#include <gtest/gtest.h>

#include "hdx/library.h"
#include "hdxbuild_run.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;

using probe::Outcome;
// Takes the arguments as one shell string, so a quoted value such as 'en gb' reaches the program
// as a single argument.
Outcome run(const std::string& args) { return probe::run_hdxbuild(args); }

// The runs build on each other: the first fills the site folder, the second needs it filled, and
// the later failures share one fresh folder.
TEST(HtmlCli, WritesTheSiteAndSaysWhatLeadsNowhere) {
  probe::TempDir dir("html-cli");
  hdx::Library lib;
  lib.entry = "Main";
  auto& vol = lib.add_domain("d", "Main").add_volume(1, "v.ddb");
  vol.add_document({.name = "Main",
                    .kind = hdx::Kind::Menu,
                    .links = {{"A", "Two"}, {"B", hdx::Target::raw(9, 4242)}},
                    .text = "[Main]\n  <A> Two\n  <B> Lost\n"});
  vol.add_document({.name = "Two", .text = "Two.\n"});
  // Two documents and one link that can be followed: <A> leads to Two, while <B> has a raw target
  // that no document matches.
  hdx::write_library(lib, dir.path() / "lib", {.base_name = "lib"});
  dir.write({{"short.hdx", "0123456789"}});
  const std::string cfg = (dir.path() / "lib" / "lib.cfg").string();
  const std::string site = (dir.path() / "site").string();

  // An unresolved link is reported but does not fail the run, so the status stays 0.
  const Outcome ok = run("html " + cfg + " -o " + site);
  EXPECT_EQ(ok.status, 0) << ok.output;
  EXPECT_NE(ok.output.find("hdxbuild: unresolved: Main: link <B> leads to no document (raw(9,4242))"),
            std::string::npos)
      << ok.output;
  EXPECT_NE(ok.output.find("hdxbuild: wrote 2 pages with 1 links to " + site + "; 1 link leads nowhere"),
            std::string::npos)
      << ok.output;
  EXPECT_TRUE(fs::exists(fs::path(site) / "index.html") && fs::exists(fs::path(site) / "two.html"));

  // The same command again now meets a folder that is not empty.
  const Outcome again = run("html " + cfg + " -o " + site);
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("folder is not empty (use --force to write into it)"), std::string::npos) << again.output;
  EXPECT_EQ(run("html " + cfg + " -o " + site + " --force --lang de").status, 0);

  const std::string fresh = (dir.path() / "fresh").string();
  const Outcome colours = run("html " + cfg + " -o " + fresh + " --colors " + (dir.path() / "short.hdx").string());
  EXPECT_EQ(colours.status, 1);
  EXPECT_NE(colours.output.find("a colour file holds 18 bytes; this one has 10"), std::string::npos) << colours.output;
  // The quotes keep the space inside the value, so the language itself is refused.
  EXPECT_EQ(run("html " + cfg + " -o " + fresh + " --lang 'en gb'").status, 1);
  EXPECT_FALSE(fs::exists(fresh)) << "nothing is written when the site cannot be made";
  // Status 2 covers a missing -o and a library file that is not there; the refusals above give 1.
  EXPECT_EQ(run("html " + cfg).status, 2) << "no output folder";
  EXPECT_EQ(run("html " + (dir.path() / "none.cfg").string() + " -o " + fresh).status, 2);
}

}  // namespace
