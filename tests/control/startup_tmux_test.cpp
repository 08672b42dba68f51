// Start-up of the real lumo in a tmux pane: libraries found on the library
// path and by an absolute path, and what standard error says, once the
// terminal is given back, when no library can be read. HOME and the XDG
// folders are the test's own. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/tmux_session.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

class StartupInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = (fs::temp_directory_path() / "lumo-startup.XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    work_ = pattern;
    home_ = work_ / "home";
    elsewhere_ = work_ / "elsewhere";
    err_file_ = work_ / "err";
    installed_info_ = home_ / ".local/share/lumo/info";
    fs::create_directories(home_);
    fs::create_directories(elsewhere_);
  }
  void TearDown() override {
    tmux_.reset();
    if (!work_.empty()) fs::remove_all(work_);
  }

  // The environment of every program the test runs: nothing of the real home.
  std::string environment() const {
    return "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u LUMO_PATH HOME=" + shell_quote(home_.string()) +
           " XDG_DATA_DIRS=" + shell_quote((work_ / "none").string());
  }
  // Runs lumo with the arguments in `folder`, its standard error into a file;
  // after it ends the pane shows its exit status.
  void start_in(const fs::path& folder, const std::string& args) {
    const std::string run = "cd " + shell_quote(folder.string()) + " && " + environment() + " " +
                            shell_quote(LUMO_BINARY) + " " + args + " 2>" + shell_quote(err_file_.string()) +
                            "; echo \"lumo-status=$?\"; sleep 60";
    tmux_ = std::make_unique<TmuxSession>("sh -c " + shell_quote(run),
                                          std::vector<std::string>{"SHELL=/bin/sh", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"},
                                          /*status_line=*/false);
  }
  void wait_for(const std::string& text) {
    ASSERT_TRUE(tmux_->wait_for_text(text)) << '"' << text << "\" did not appear\n" << tmux_->tmux("capture-pane -p");
  }
  std::string standard_error() const {
    std::ifstream in(err_file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Imports the Info fixture with --install, as a user would.
  void install_info_library() {
    const fs::path info = work_ / "info";
    fs::create_directories(info);
    for (const char* part : {"dir", "garden.info", "garden.info-1", "garden.info-2"}) {
      // The fixture spells control characters as ^_ ^? ^H ^@.
      const std::string sed = "sed -e 's/\\^_/\\x1f/g' -e 's/\\^?/\\x7f/g' -e 's/\\^H/\\x08/g' -e 's/\\^@/\\x00/g' ";
      ASSERT_EQ(std::system((sed + shell_quote(std::string(INFO_FIXTURE) + "/" + part) + " >" +
                             shell_quote((info / part).string()))
                                .c_str()),
                0);
    }
    const std::string import = environment() + " " + shell_quote(HDXBUILD_BINARY) + " import info --dir " +
                               shell_quote((info / "dir").string()) + " --install >/dev/null 2>&1";
    ASSERT_EQ(std::system(import.c_str()), 0) << import;
    ASSERT_TRUE(fs::exists(installed_info_ / "info.cfg"));
  }
  void exit_lumo() {
    tmux_->send_keys("M-x");
    wait_for("Press Y or Enter to exit program.");
    tmux_->send_keys("y");
    wait_for("lumo-status=0");
  }

  fs::path work_;  // the test's folder, and in it:
  fs::path home_;
  fs::path elsewhere_;  // a folder without a library
  fs::path err_file_;   // lumo's standard error
  fs::path installed_info_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(StartupInTmux, ImportedLibraryOpensFromAnyFolder) {
  install_info_library();
  start_in(elsewhere_, "info");
  wait_for("Garden");
  exit_lumo();
  // The user's files of a library on the path go to its own folder.
  EXPECT_TRUE(fs::is_directory(home_ / ".config/lumo/info"));
  EXPECT_FALSE(fs::exists(elsewhere_ / "colors.hdx"));
  EXPECT_EQ(standard_error(), "");
}

TEST_F(StartupInTmux, AbsolutePathIsTheLibrary) {
  install_info_library();
  // A short path: the base name's limit of 59 characters holds for a path too.
  const fs::path lib = work_ / "lib";
  fs::copy(installed_info_, lib);
  for (const std::string& given : {(lib / "info").string(), (lib / "info.cfg").string()}) {
    start_in(work_, shell_quote(given));
    wait_for("Garden");
    exit_lumo();
    EXPECT_EQ(standard_error(), "") << given;
  }
}

// The center preference in a terminal larger than the screen: false puts
// the screen at the top left, and --center on the command line wins over it.
TEST_F(StartupInTmux, CenterPreferenceAndItsOption) {
  install_info_library();
  fs::create_directories(home_ / ".config/lumo");
  std::ofstream(home_ / ".config/lumo/lumo.toml") << "center = false\n";
  // Where the first "Garden" stands in the pane once the pane is 100 x 29.
  const auto garden_after_resize = [&](const std::string& args) -> std::pair<int, std::size_t> {
    start_in(elsewhere_, args);
    wait_for("Garden");
    tmux_->tmux("resize-window -x 100 -y 29");
    std::pair<int, std::size_t> at{-1, std::string::npos};
    EXPECT_TRUE(tmux_->wait_for([&](const std::vector<std::string>& rows) {
      // Repainted at the new size: the bottom row shows the border colour.
      if (rows.size() != 29) return false;
      const auto cells = tmux_->cells();
      if (cells.size() != 29 || cells[28].empty() || cells[28][0].bg < 0) return false;
      for (std::size_t r = 0; r < rows.size(); ++r)
        if (const std::size_t col = rows[r].find("Garden"); col != std::string::npos) {
          at = {static_cast<int>(r), col};
          return true;
        }
      return false;
    })) << tmux_->tmux("capture-pane -p");
    exit_lumo();
    return at;
  };
  const auto top_left = garden_after_resize("info");
  const auto centred = garden_after_resize("--center info");
  EXPECT_EQ(standard_error(), "");
  EXPECT_EQ(centred.first, top_left.first + 2) << "two rows of border above the centred screen";
  EXPECT_EQ(centred.second, top_left.second + 10) << "ten columns of border left of it";
}

TEST_F(StartupInTmux, NoLibraryNamesThePlacesOnStandardError) {
  start_in(elsewhere_, "nosuch");
  wait_for("Missing configuration file.");
  tmux_->send_keys("Enter");
  wait_for("lumo-status=1");
  const std::string err = standard_error();
  EXPECT_NE(err.find("Error code: vu92"), std::string::npos) << err;
  const std::string note = "lumo: no library \"nosuch\": looked for nosuch.cfg and nosuch in " + elsewhere_.string() +
                           ", " + (home_ / ".local/share/lumo/nosuch").string() + ", " +
                           (work_ / "none/lumo/nosuch").string();
  EXPECT_NE(err.find(note), std::string::npos) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(err.find('\033'), std::string::npos) << "terminal control on standard error";
}

TEST_F(StartupInTmux, TooLongNameSaysSo) {
  const std::string name(60, 'n');
  std::ofstream(elsewhere_ / (name + ".cfg")) << "Config\nentry Main\nendconfig\n";
  start_in(elsewhere_, name);
  wait_for("Invalid configuration file.");
  tmux_->send_keys("Enter");
  wait_for("lumo-status=1");
  const std::string err = standard_error();
  EXPECT_NE(err.find("Error code: vu147"), std::string::npos) << err;
  EXPECT_NE(err.find("lumo: the library name \"" + name + "\" is too long: 60 characters, at most 59\n"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace lumo::test
