// The files the reader writes, the colour file and a printed file, are
// written whole or the failure is said: a missing folder and a full disk
// (a file size limit, or /dev/full) never end in a success message, and a
// colour file that cannot be written whole leaves the old one as it was.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "reader/reader.h"
#include "tests/hostile/hostile_fixture.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

// While it lives, no file of this process may grow beyond `bytes`: a write
// past that fails as on a full disk (EFBIG, with SIGXFSZ ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

hdx::Library small() {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "A line of text to print, number " + std::to_string(i) + ".\n";
  return one_volume({{.name = "Doc", .text = text}}, "Doc");
}

// The files of the folder other than the library's own.
std::vector<std::string> extra_files(const fs::path& dir, const hdx::BuiltLibrary& built) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    bool library = false;
    for (const auto& f : built.files) library = library || f.name == name;
    if (!library && e.is_regular_file()) names.push_back(name);
  }
  return names;
}

class WrittenFiles : public HostileTest {
 protected:
  // Alt-F9, then F10 in the colour editor: saves the colour file.
  RunEnd save_colours(const std::string& colour_file) {
    t.pc.push_keys({key::AltF9, key::F10});
    RunEnd end;
    end.fatal_code = fatal_code_of(t, [&] {
      Options o;
      o.color_file_name = colour_file;
      t.reader.startup.run(o);
    });
    return end;
  }
};

TEST_F(WrittenFiles, ColourFileInAMissingFolderIsSaidAndNothingIsMade) {
  write(small());
  const RunEnd end = save_colours("missing/colors.hdx");
  EXPECT_EQ(end.fatal_code, "");
  EXPECT_EQ(message().substr(0, 23), "Can't write color file.");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  EXPECT_TRUE(extra_files(dir.path(), built).empty());
}

TEST_F(WrittenFiles, ColourFileOnAFullDiskLeavesTheOldFile) {
  write(small());
  const std::string old(18, '\x07');
  put("colors.hdx", old);
  RunEnd end;
  {
    FileSizeLimit limit(5);
    end = save_colours("colors.hdx");
  }
  EXPECT_NE(message().substr(0, 21), "Color settings saved.");
  EXPECT_FALSE(end.fatal_code.empty() && message().find("Can't write") == std::string::npos)
      << "the failed write must be said";
  EXPECT_EQ(file("colors.hdx"), old);
  const std::vector<std::string> left = extra_files(dir.path(), built);
  EXPECT_EQ(left, std::vector<std::string>{"colors.hdx"}) << "no half-written file is left beside it";
}

// Printing to a file: a missing folder, /dev/full, and a disk that fills up
// in the middle of the job.
TEST_F(WrittenFiles, PrintedFileThatCannotBeWrittenIsSaid) {
  struct Case {
    const char* what;
    std::string device;
    rlim_t limit;  // 0: none
  };
  const std::vector<Case> cases = {
      {"a missing folder", "rdgq/out", 0},
      {"/dev/full", "prnfull", 0},
      {"a disk that fills up", "prnout", 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestReader r;
    write(small());
    put("print.cfg", "dev " + c.device + "\n");
    std::error_code ec;
    fs::remove(dir.path() / "prnfull", ec);
    fs::create_symlink("/dev/full", dir.path() / "prnfull");
    r.pc.push_keys({key::F5});
    std::string code;
    {
      std::optional<FileSizeLimit> limit;
      if (c.limit != 0) limit.emplace(c.limit);
      code = fatal_code_of(r, [&] { r.reader.startup.run(Options{}); });
    }
    const std::string said = r.pc.row_text(24).substr(1, 54);
    EXPECT_EQ(code, "");
    EXPECT_EQ(said.find("Printing finished."), std::string::npos) << said;
    EXPECT_NE(said.find_first_not_of(' '), std::string::npos) << "the failure is said";
  }
}

// A printed file is written whole or not at all: a job that fills the disk
// leaves the file of an earlier job as it was, and nothing beside it.
TEST_F(WrittenFiles, PrintedFileOnAFullDiskLeavesTheOldFile) {
  write(small());
  put("print.cfg", "dev prnout\n");
  put("prnout", "an earlier job\n");
  TestReader r;
  r.pc.push_keys({key::F5});
  {
    FileSizeLimit limit(600);
    fatal_code_of(r, [&] { r.reader.startup.run(Options{}); });
  }
  std::ifstream in(dir.path() / "prnout", std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "an earlier job\n");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("prnout."), std::string::npos) << entry.path();

  // Without the limit the job replaces the file whole.
  TestReader again;
  again.pc.push_keys({key::F5});
  fatal_code_of(again, [&] { again.reader.startup.run(Options{}); });
  std::ifstream printed(dir.path() / "prnout", std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(printed)), {});
  EXPECT_NE(whole, "an earlier job\n");
  EXPECT_GT(whole.size(), 600u);
}

}  // namespace
}  // namespace lumo::testing
