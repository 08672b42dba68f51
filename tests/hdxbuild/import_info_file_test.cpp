// Reading Info files that are damaged or hostile: every case ends in a
// manual or in a BuildError that names the fault, and nothing outside the
// manual's folder is read.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "hdx/library.h"
#include "import/info_file.h"

namespace hdx {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own, made before the test body and removed with everything in it
// afterwards.
class InfoFiles : public ::testing::Test {
 protected:
  InfoFiles() { fs::create_directories(dir); }
  ~InfoFiles() override { fs::remove_all(dir); }
  fs::path write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // when the path is returned. Writing the same name again replaces the old content.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  // The process number keeps test processes that run at the same time out of each other's folder.
  // Members are initialised before the constructor body, so the path is ready when the folder is
  // made.
  const fs::path dir = fs::temp_directory_path() / ("lumo-info-file-" + std::to_string(::getpid()));
};

TEST_F(InfoFiles, DamagedFilesAreRefusedWithTheirFault) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* fault;  // in the BuildError's message
  } cases[] = {
      {"no node at all", "just a preamble\n", "no Info node"},
      {"a part outside the folder", "\x1f\nIndirect:\n../../etc/passwd: 10\n\x1f\nTag Table:\n",
       "part ../../etc/passwd is missing"},
      {"a part that is not there", "\x1f\nIndirect:\nm.info-9: 10\n", "is missing"},
      {"a node header without a name", "\x1f\nFile: m.info,  Node: ,  Next: x\ntext\n", "no Info node"},
  };
  // Every case overwrites the same m.info.
  for (const auto& c : cases) {
    const auto file = write("m.info", c.bytes);
    try {
      // A read that returns at all is a failure, even if the manual it gives is empty.
      read_info_manual(file);
      ADD_FAILURE() << c.what << ": read without a fault";
    } catch (const BuildError& e) {
      // Only a piece of the message is compared, enough to tell one fault from another.
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

TEST_F(InfoFiles, OddButReadableFilesGiveTheirNodes) {
  // A quoted name that never closes, a tag table position far too large, an
  // anchor before every node, a part named twice.
  write("m.info-1", "\x1f\nFile: m.info,  Node: \x7fOpen quote, Next: Top\nbody\n");
  // Literals are split after \x7f where a digit follows, since the hex escape would take the digit
  // in.
  const auto file = write("m.info",
                          "\x1f\nIndirect:\nm.info-1: 10\n\x1f\nTag Table:\n(Indirect)\n"
                          "Ref: early\x7f"
                          "1\nNode: Top\x7f"
                          "99999999999999999999999999\n"
                          "Node: \x7fOpen quote\x7f"
                          "5\nRef: late\x7f"
                          "7\n\x1f\nEnd Tag Table\n"
                          "\x1f\nFile: m.info,  Node: Top,  Up: (dir)\ntop text\n");
  const InfoManual m = read_info_manual(file);
  EXPECT_EQ(m.name, "m");
  ASSERT_EQ(m.nodes.size(), 2u);
  EXPECT_EQ(m.nodes[0].name, "Top");
  EXPECT_EQ(m.nodes[0].up, "(dir)");
  EXPECT_EQ(m.nodes[1].name, "Open quote, Next: Top") << "an unclosed quote runs to the line's end";
  EXPECT_EQ(m.anchors.count("early"), 0u) << "an anchor before every node belongs to none";
  // Counts m.info itself and m.info-1.
  EXPECT_EQ(m.parts, 2u);
}

TEST_F(InfoFiles, CompressedFilesAreUnpackedAndDamagedOnesRefused) {
  const std::string text = "\x1f\nFile: z.info,  Node: Top\nzipped\n";
  const auto gz = dir / "z.info.gz";
  gzFile out = gzopen(gz.c_str(), "wb");
  gzwrite(out, text.data(), unsigned(text.size()));
  // Closing writes out what zlib still holds; the file is not complete before this.
  gzclose(out);
  EXPECT_EQ(read_info_manual(gz).nodes.at(0).text, "zipped\n");
  // The name loses .gz, the part number and .info, and is put in lower case.
  EXPECT_EQ(info_manual_name(gz), "z");
  EXPECT_EQ(info_manual_name("find.info-2.gz"), "find");
  EXPECT_EQ(info_manual_name("Emacs.info"), "emacs");

  std::ifstream in(gz, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A gzip file ends in 8 bytes of checksum and length, so cutting 12 also takes the last 4 bytes
  // of the compressed data.
  write("cut.info.gz", bytes.substr(0, bytes.size() - 12));
  EXPECT_THROW(read_info_manual(dir / "cut.info.gz"), BuildError);
}

}  // namespace
}  // namespace hdx
