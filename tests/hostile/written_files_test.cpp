// The files the reader writes, the colour file and a printed file, are
// written whole or the failure is said: a missing folder and a full disk
// (a file size limit, or /dev/full) never end in a success message, a
// colour file that cannot be written whole leaves the old one as it was,
// and one that is a FIFO, a folder or a device is never replaced.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <iostream>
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

// The colour file's name may stand for something that is not a plain file
// of its own: a FIFO, a folder or a device node is never replaced and the
// failure is said; a symlink is written through and another hard link sees
// the new colours. The FIFO and the device node are the test's own.
TEST_F(WrittenFiles, ColourFileThatIsNotAPlainFileOfItsOwn) {
  write(small());
  const fs::path d = dir.path();
  struct Case {
    const char* what;
    std::string name;
    std::string said;
    std::string written;  // the file that must hold the 18 bytes, or "" for none
  };
  ASSERT_EQ(::mkfifo((d / "fifo.col").c_str(), 0644), 0);
  fs::create_directory(d / "folder.col");
  put("real.col", std::string(18, '\x11'));
  fs::create_symlink("real.col", d / "link.col");
  put("one.col", std::string(18, '\x22'));
  fs::create_hard_link(d / "one.col", d / "two.col");
  std::vector<Case> cases = {
      {"a FIFO", "fifo.col", "Can't write color file.", ""},
      {"a folder", "folder.col", "Can't write color file.", ""},
      {"a symlink", "link.col", "Color settings saved.", "real.col"},
      {"a hard link", "one.col", "Color settings saved.", "two.col"},
  };
  if (::mknod((d / "device.col").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
    cases.push_back({"a device node", "device.col", "Can't write color file.", ""});
  else
    std::cout << "device node not tried: mknod needs root\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestReader r;
    r.pc.push_keys({key::AltF9, key::F10});
    const std::string code = fatal_code_of(r, [&] {
      Options o;
      o.color_file_name = c.name;
      r.reader.startup.run(o);
    });
    EXPECT_EQ(code, "");
    EXPECT_EQ(r.pc.row_text(24).substr(1, c.said.size()), c.said);
    if (!c.written.empty()) {
      EXPECT_EQ(file(c.written).size(), 18u);
      EXPECT_EQ(file(c.written), file(c.name));
    }
  }
  EXPECT_EQ(fs::status(d / "fifo.col").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_symlink(d / "link.col"));
  EXPECT_EQ(fs::hard_link_count(d / "one.col"), 2u);
  if (fs::exists(d / "device.col")) {
    EXPECT_EQ(fs::status(d / "device.col").type(), fs::file_type::character);
  }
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

// A printed file's name that is a symlink or has another hard link: the
// job goes to the file they stand for, and both names see it. A device node
// of the test's own (the null device's numbers) is written as a device.
TEST_F(WrittenFiles, PrintedFileThroughASymlinkOrAHardLink) {
  write(small());
  const fs::path d = dir.path();
  put("real.prn", "an earlier job\n");
  fs::create_symlink("real.prn", d / "rdglink");
  put("rdgone", "an earlier job\n");
  fs::create_hard_link(d / "rdgone", d / "other.prn");
  struct Case {
    std::string device;
    std::string written;  // a file that must hold the job, or "" when it is a device
  };
  std::vector<Case> cases = {{"rdglink", "real.prn"}, {"rdgone", "other.prn"}};
  if (::mknod((d / "rdgnull").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
    cases.push_back({"rdgnull", ""});
  else
    std::cout << "device node not tried: mknod needs root\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    put("print.cfg", "dev " + c.device + "\n");
    TestReader r;
    r.pc.push_keys({key::F5});
    EXPECT_EQ(fatal_code_of(r, [&] { r.reader.startup.run(Options{}); }), "");
    EXPECT_EQ(r.pc.row_text(24).substr(1, 18), "Printing finished.");
    if (!c.written.empty()) {
      EXPECT_NE(file(c.written).find("A line of text to print, number 39."), std::string::npos);
      EXPECT_EQ(file(c.written), file(c.device));
    }
  }
  EXPECT_TRUE(fs::is_symlink(d / "rdglink"));
  EXPECT_EQ(fs::hard_link_count(d / "rdgone"), 2u);
  if (fs::exists(d / "rdgnull")) {
    EXPECT_EQ(fs::status(d / "rdgnull").type(), fs::file_type::character);
  }
}

}  // namespace
}  // namespace lumo::testing
