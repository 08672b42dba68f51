// The error paths of files and devices, reached by the faults of the
// headless backend instead of crafted files, full devices or limits: the
// colour save, the print job, and reading a volume or a plain file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/key_codes.h"
#include "tests/commands/scenario.h"
#include "tests/print/stand_in_spooler.h"

namespace lumo::testing {
namespace {

using Op = FileFaults::Op;

class FaultPaths : public Scenario {
 protected:
  // A library of one long document, in a plain or a packed volume.
  void start_on(const std::string& volume_file) {
    hdx::Library lib;
    lib.entry = "Main";
    lib.add_domain("books", "Main")
        .add_volume(1, volume_file)
        .add_document({.name = "Main", .text = numbered_lines(3000)});
    write(lib);
    start();
  }
  FileFaults& faults() { return t.pc.faults(); }
  std::string color_file() const { return read_file("colors.hdx"); }
  bool shows(const std::string& text) const { return t.pc.screen_text().find(text) != std::string::npos; }
};

TEST_F(FaultPaths, ColorSaveThatCannotCreateItsFileSaysSoAndKeepsTheOldOne) {
  start_on("vol1.ddb");
  const std::string before = color_file();
  faults().fail_nth(Op::open, 1, EACCES);
  press({key::AltF9, key::Right, key::F10});
  EXPECT_EQ(message(), "Can't write color file.");
  EXPECT_EQ(color_file(), before);
  EXPECT_FALSE(exit_status);
}

// The new file never takes the old one's place: a write that does not get
// through whole ends the reader, the old colours kept.
TEST_F(FaultPaths, ColorSaveOnAFullDiskEndsInCo215) {
  start_on("vol1.ddb");
  const std::string before = color_file();
  faults().disk_full_after(10);
  press({key::AltF9, key::Right, key::F10});
  EXPECT_EQ(t.reader.service.last_error_code(), "co215");
  EXPECT_EQ(color_file(), before);
}

TEST_F(FaultPaths, ColorSaveWhoseWriteFailsEndsInCo215) {
  start_on("vol1.ddb");
  const std::string before = color_file();
  faults().fail_nth(Op::write, 1, EIO);
  press({key::AltF9, key::Right, key::F10});
  EXPECT_EQ(t.reader.service.last_error_code(), "co215");
  EXPECT_EQ(color_file(), before);
}

TEST_F(FaultPaths, PrintDeviceThatCannotBeOpenedCannotBeAccessed) {
  dir.write("print.cfg", "dev rdgout\n");
  start_on("vol1.ddb");
  press({key::F5});
  ASSERT_EQ(message(), "Printing finished.");
  std::filesystem::remove(dir.path() / "rdgout");
  faults().fail_nth(Op::open, 1, EACCES);
  press({key::F5});
  EXPECT_EQ(message(), "Cannot access printer.");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "rdgout"));
}

TEST_F(FaultPaths, PrintFileOnAFullDiskIsAPrinterError) {
  dir.write("print.cfg", "dev rdgout\n");
  start_on("vol1.ddb");
  faults().disk_full_after(100);
  press({key::F5});
  EXPECT_EQ(message(), "Printer error.");
}

TEST_F(FaultPaths, SpoolerThatStopsReadingIsAPrinterError) {
  print_test::StandInSpooler lp("cat > \"$RECORD/received\"\n");
  dir.write("print.cfg", "tm 0\nlm 0\n");  // the default device: the spooler
  start_on("vol1.ddb");
  faults().spooler_stops_after(10);
  press({key::F5});
  EXPECT_EQ(message(), "Printer error.");
  EXPECT_EQ(lp.received(), "Line 1\r\nLi") << "the first 10 bytes, then nothing";
}

TEST_F(FaultPaths, ReadFaultInAPackedVolumeIsADiskReadError) {
  start_on("vol1.ddb_packed");
  faults().fail_nth(Op::read, 1, EIO);
  press({key::End});
  EXPECT_EQ(t.reader.service.last_error_code(), "vu376");
  EXPECT_TRUE(shows("Disk read error."));
}

// A read that fails in the middle of a plain volume or a plain text file is
// a disk read error, not the end of the document.
TEST_F(FaultPaths, ReadFaultInAPlainVolumeIsADiskReadError) {
  start_on("vol1.ddb");
  faults().fail_nth(Op::read, 1, EIO);
  press({key::End});
  EXPECT_EQ(t.reader.service.last_error_code(), "bu96");
  EXPECT_TRUE(shows("Disk read error."));
}

TEST_F(FaultPaths, ReadFaultInAPlainFileIsADiskReadError) {
  dir.write("notes.txt", numbered_lines(3000));
  start_on("vol1.ddb");
  DocId notes;
  ASSERT_TRUE(docid_make_file(notes, "notes.txt"));
  ASSERT_EQ(t.reader.navigator.open_doc(notes), 1);
  faults().fail_nth(Op::read, 1, EIO);
  press({key::End});
  EXPECT_EQ(t.reader.service.last_error_code(), "bu96");
  EXPECT_TRUE(shows("Disk read error."));
}

// The configuration is read a line at a time after the colour file's one
// read: a line that cannot be read ends the reader as a damaged file does.
TEST_F(FaultPaths, ReadFaultInTheConfigurationIsAnInvalidConfiguration) {
  hdx::Library lib = one_volume({{.name = "Main", .text = numbered_lines(3)}}, "Main");
  write(lib);
  faults().fail_nth(Op::read, 3, EIO);
  start();
  EXPECT_EQ(t.reader.service.last_error_code(), "vu101");
  EXPECT_TRUE(shows("Invalid configuration file."));
}

}  // namespace
}  // namespace lumo::testing
