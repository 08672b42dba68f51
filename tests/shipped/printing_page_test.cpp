// The shipped Printing page tells the truth: each print device it names as
// an example goes where the page says (the spooler, a serial port, a file
// in the current folder), and the value it gives as refused is refused
// with the warning the page quotes.
#include <gtest/gtest.h>

#include <string>

#include "hdx/extract.h"
#include "platform/printer/print_device.h"
#include "tests/shipped/shipped_fixture.h"

namespace lumo::testing {
namespace {

std::string printing_page() {
  const hdx::ReadLibrary lib = hdx::read_library(std::filesystem::path(LUMO_SHIPPED_LIBRARY) / "lumo.cfg");
  for (const hdx::Domain& d : lib.library.domains)
    for (const hdx::Volume& v : d.volumes)
      for (const hdx::Document& doc : v.documents)
        if (doc.name == "Printing") return doc.text;
  return {};
}

enum class Goes { spooler, serial, file, refused };

struct Example {
  const char* said;  // as the page writes it
  const char* line;  // the print.cfg line
  Goes goes;
};

TEST_F(ShippedLibrary, ThePrintingPageSaysWhereEachDeviceGoes) {
  const std::string page = printing_page();
  ASSERT_FALSE(page.empty());
  const Example examples[] = {
      {"print device prn", "print device prn", Goes::spooler},
      {"lpt2:", "dev lpt2:", Goes::spooler},
      {"prn.txt", "dev prn.txt", Goes::spooler},
      {"lpt3", "dev LPT3", Goes::spooler},
      {"com2", "dev com2", Goes::serial},
      {"rdgout.txt", "dev rdgout.txt", Goes::file},
      {"prnfile", "dev prnfile", Goes::file},
      {"print device out.txt", "print device out.txt", Goes::refused},
  };
  for (const Example& e : examples) {
    SCOPED_TRACE(e.line);
    EXPECT_NE(page.find(e.said), std::string::npos) << "the page no longer names " << e.said;
    dir.write("print.cfg", std::string(e.line) + "\n");
    ShippedSession s;
    s.t.reader.printing.read_print_params();
    const std::string device(s.t.reader.printing.params().device_name());
    if (e.goes == Goes::refused) {
      EXPECT_EQ(device, "prn") << "a refused value changes nothing";
      EXPECT_NE(s.t.pc.row_trimmed(24).find("Invalid line in print.prm file: " + std::string(e.line)),
                std::string::npos)
          << s.t.pc.row_trimmed(24);
      continue;
    }
    const PrintTarget target = print_target_of(device);
    const PrintTargetKind kind = e.goes == Goes::spooler  ? PrintTargetKind::spooler
                                 : e.goes == Goes::serial ? PrintTargetKind::serial
                                                          : PrintTargetKind::file;
    EXPECT_EQ(target.kind, kind) << device;
    if (kind == PrintTargetKind::file) {
      EXPECT_EQ(target.path, device) << "a file in the current folder";
    }
  }
  EXPECT_NE(page.find("\"Invalid line in print.prm\nfile:\""), std::string::npos) << "the page quotes the warning";
  EXPECT_NE(page.find("print.prm even when the file read is print.cfg"), std::string::npos);
}

}  // namespace
}  // namespace lumo::testing
