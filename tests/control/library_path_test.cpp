// The library path at start-up, on the scripted PC: where `lumo NAME` finds
// a library that is not in the current folder, where the user's own files
// of such a library live, and what standard error is told when none is
// found. The environment is the test's own; nothing reads the real home.
#include "platform/library_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include "tests/support/test_reader.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestReader;

std::string config_with_entry(const std::string& entry) { return "Config\nentry " + entry + "\nendconfig\n"; }

// 18 bytes of colour file whose main colour is `main`.
std::string color_file(std::uint8_t main) {
  std::string bytes(18, '\0');
  bytes[0] = static_cast<char>(main);
  return bytes;
}

class LibraryPathStart : public ::testing::Test {
 protected:
  LibraryPathStart() {
    fs::create_directories(here);
    fs::current_path(here);
  }

  // A library whose entry name says where it was put.
  void put(const fs::path& folder, const std::string& name, const std::string& entry) const {
    fs::create_directories(folder);
    std::ofstream(folder / (name + ".cfg")) << config_with_entry(entry);
  }

  LibraryPath path() const {
    auto env = environment;
    return LibraryPath(
        [env](const std::string& key) -> std::optional<std::string> {
          const auto it = env.find(key);
          if (it == env.end()) return std::nullopt;
          return it->second;
        },
        installed.string());
  }

  // Starts a fresh reader on `name`; returns the error code it ended with
  // (the libraries here have no volumes, so one that is read ends in ma260).
  std::string start(const std::string& name, Options options = {}) {
    t = std::make_unique<TestReader>();
    t->reader.startup.set_library_path(path());
    options.base_name = name;
    return testing::fatal_code_of(*t, [&] { t->reader.startup.run(options); });
  }
  std::string entry() const { return t->reader.library.config().entry; }
  std::string report() const { return t->pc.exit_report(); }

  TempDir root{true};  // the current folder is given back at the end
  fs::path here = root.path() / "here";
  fs::path home = root.path() / "home";
  fs::path installed = root.path() / "prefix/share/lumo";
  std::map<std::string, std::string> environment{{"HOME", home.string()},
                                                 {"XDG_DATA_DIRS", (root.path() / "sys").string()}};
  std::unique_ptr<TestReader> t;
};

TEST_F(LibraryPathStart, SearchOrder) {
  // Each place in turn, the first that holds the library wins.
  const fs::path data_home = home / ".local/share/lumo/doc";
  const fs::path system = root.path() / "sys/lumo/doc";
  const fs::path on_path = root.path() / "p2";
  environment["LUMO_PATH"] = (root.path() / "p1").string() + "::" + on_path.string();
  put(installed, "doc", "Installed");
  EXPECT_EQ(start("doc"), "ma260");
  EXPECT_EQ(entry(), "Installed");

  struct Step {
    fs::path folder;
    std::string entry;
  };
  for (const Step& step :
       {Step{system, "System"}, Step{data_home, "DataHome"}, Step{on_path, "OnPath"}, Step{here, "Here"}}) {
    put(step.folder, "doc", step.entry);
    EXPECT_EQ(start("doc"), "ma260");
    EXPECT_EQ(entry(), step.entry);
  }
}

TEST_F(LibraryPathStart, UserFilesOfAPathLibraryLiveInTheConfigFolder) {
  const fs::path library = home / ".local/share/lumo/doc";
  const fs::path user = home / ".config/lumo/doc";
  put(library, "doc", "DataHome");
  std::ofstream(library / "colors.hdx") << color_file(0x1E);  // never the user's
  std::ofstream(here / "colors.hdx") << color_file(0x2F);     // another library's
  std::ofstream(here / "norvale.usr") << "the current folder's copies";
  std::ofstream(library / "norvale.usr") << "the copies the library ships";

  EXPECT_EQ(start("doc"), "ma260");
  EXPECT_TRUE(fs::is_directory(user));
  EXPECT_EQ(t->reader.color_set.main, 0x07);  // no colour file of its own yet
  FileSystem& files = t->pc.files();
  EXPECT_EQ(files.resolve("norvale.usr"), (library / "norvale.usr").string());
  std::ofstream(user / "norvale.usr") << "the user's copies";
  std::ofstream(user / "MAN1.USR") << "a user twin";
  EXPECT_EQ(files.resolve("norvale.usr"), (user / "norvale.usr").string());
  EXPECT_EQ(files.resolve("man1.usr"), (user / "MAN1.USR").string());
  EXPECT_EQ(files.resolve("colors.hdx"), "colors.hdx");  // not a user document: the current folder as before

  // The colour editor saves into the user folder, and the next start reads it.
  t->reader.color_set.main = 0x4E;
  EXPECT_TRUE(t->reader.colors.save_colors());
  EXPECT_TRUE(fs::exists(user / "colors.hdx"));
  EXPECT_EQ(start("doc"), "ma260");
  EXPECT_EQ(t->reader.color_set.main, 0x4E);

  // -c names the file as given, from the current folder.
  Options options;
  options.color_file_name = "colors.hdx";
  options.color_file_given = true;
  EXPECT_EQ(start("doc", options), "ma260");
  EXPECT_EQ(t->reader.color_set.main, 0x2F);
}

TEST_F(LibraryPathStart, LibraryInTheCurrentFolderKeepsItsFilesThere) {
  put(here, "doc", "Here");
  std::ofstream(here / "colors.hdx") << color_file(0x2F);
  EXPECT_EQ(start("doc"), "ma260");
  EXPECT_EQ(t->reader.color_set.main, 0x2F);
  EXPECT_FALSE(fs::exists(home / ".config"));
  std::ofstream(here / "norvale.usr") << "copies";
  EXPECT_EQ(t->pc.files().resolve("norvale.usr"), "norvale.usr");
}

TEST_F(LibraryPathStart, NothingFoundListsThePlacesOnStandardError) {
  environment["LUMO_PATH"] = "/nowhere/a";
  EXPECT_EQ(start("doc"), "vu92");
  EXPECT_NE(report().find("Missing configuration file."), std::string::npos);
  const std::string note = "lumo: no library \"doc\": looked for doc.cfg and doc in " + here.string() +
                           ", /nowhere/a, " + (home / ".local/share/lumo/doc").string() + ", " +
                           (root.path() / "sys/lumo/doc").string() + ", " + installed.string() + "\n";
  EXPECT_NE(report().find(note), std::string::npos) << report();
}

TEST_F(LibraryPathStart, NamesWithAFolderAreNotSearched) {
  put(installed, "doc", "Installed");
  for (const char* name : {"./doc", "../doc", "sub/doc"}) {
    EXPECT_EQ(start(name), "vu92") << name;
    EXPECT_EQ(report().find(installed.string()), std::string::npos) << name;
  }
}

TEST_F(LibraryPathStart, TooLongBaseNameSaysSo) {
  // The limit and the code stay; standard error says what was too long,
  // whether or not such a file exists.
  const std::string name(60, 'b');
  put(here, name, "Long");
  EXPECT_EQ(start(name), "vu147");
  EXPECT_NE(report().find("Invalid configuration file."), std::string::npos);
  EXPECT_NE(report().find("lumo: the library name \"" + name + "\" is too long: 60 characters, at most 59\n"),
            std::string::npos)
      << report();
  EXPECT_EQ(start(std::string(59, 'c')), "vu92");
}

TEST_F(LibraryPathStart, XdgSettingsThatAreNotAbsoluteAreIgnored) {
  environment["XDG_DATA_HOME"] = "relative";
  environment["XDG_CONFIG_HOME"] = "";
  environment["XDG_DATA_DIRS"] = "rel:" + (root.path() / "sys").string() + "/";
  const std::vector<std::string> folders = path().folders_for("doc");
  const std::vector<std::string> expected = {(home / ".local/share/lumo/doc").string(),
                                             (root.path() / "sys/lumo/doc").string(), installed.string()};
  EXPECT_EQ(folders, expected);
  EXPECT_EQ(path().user_folder("doc"), (home / ".config/lumo/doc").string());
}

TEST_F(LibraryPathStart, ListShowsEveryLibraryInSearchOrder) {
  environment["LUMO_PATH"] = (root.path() / "p").string();
  put(here, "local", "L");
  std::ofstream(here / "print.cfg") << "dev prn\n";  // not a library
  put(root.path() / "p", "extra", "E");
  put(home / ".local/share/lumo/info", "info", "I");
  put(root.path() / "sys/lumo/man", "man", "M");
  fs::create_directories(root.path() / "sys/lumo/empty");
  put(installed, "lumo", "Help");
  put(installed, "info", "Shadowed");
  const std::vector<ListedLibrary> listed = path().list();
  std::vector<std::pair<std::string, std::string>> got;
  for (const ListedLibrary& l : listed) got.emplace_back(l.name, l.folder);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"local", here.string()},
      {"extra", (root.path() / "p").string()},
      {"info", (home / ".local/share/lumo/info").string()},
      {"man", (root.path() / "sys/lumo/man").string()},
      {"info", installed.string()},
      {"lumo", installed.string()},
  };
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace lumo
