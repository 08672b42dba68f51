// A long scenario over the library that ships with lumo, for the sanitizer
// build: every document reachable from the entry menu is opened, walked with
// the window and cursor commands, searched, and left; nothing may end in an
// error screen, and the sanitizers see every byte the reader touches.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/scripted_run.h"
#include "platform/key_codes.h"
#include "reader/reader.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

class ShippedWalk : public ::testing::Test {
 protected:
  ShippedWalk() {
    for (const auto& entry : fs::directory_iterator(LUMO_SHIPPED_LIBRARY))
      fs::copy_file(entry.path(), dir.path() / entry.path().filename());
  }
  // Runs keys (the first call starts the reader); false once it has ended.
  bool keys(const std::vector<KeyCode>& k) {
    if (ended_) return false;
    t.pc.push_keys(k);
    const auto end = run_scripted([&] {
      if (started_) {
        t.reader.control.main_control();
      } else {
        started_ = true;
        t.reader.startup.run(Options{});
      }
    });
    if (end.exited()) ended_ = true;
    return !ended_;
  }
  DocId current() const { return t.reader.document.current().ref; }

  // Walks the current document and the documents its labels lead to.
  void visit(int depth) {
    seen_.insert(current().bytes);
    ASSERT_TRUE(keys({key::End, key::PgUp, key::PgUp, key::Home, key::PgDn, key::Down, key::Down, key::Up, key::AltF8,
                      key::AltF8, key::Tab, key::Tab, key::Home}));
    if (t.reader.document.is_index()) {
      ASSERT_TRUE(keys({key::F7, 'a', key::Enter, key::End, key::F6}));
    }
    if (depth == 4) return;
    std::vector<std::string> labels;
    for (LinkHandle h = t.reader.document.next_link(0); h != 0; h = t.reader.document.next_link(h))
      labels.emplace_back(t.reader.document.link_label(h));
    const DocId here = current();
    for (const std::string& label : labels) {
      if (static_cast<unsigned char>(label[0]) < 0x20 || label == "X") continue;  // keys; X is the exit
      std::vector<KeyCode> typed;
      for (char c : label) typed.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
      ASSERT_TRUE(keys(typed)) << label;
      if (current() == here) continue;  // a function, or a document that could not be set up
      if (!seen_.contains(current().bytes)) visit(depth + 1);
      ASSERT_TRUE(keys({key::F6}));
      ASSERT_EQ(current(), here) << "F6 after " << label;
    }
  }

  std::set<std::array<std::uint8_t, 64>> seen_;

  TempDir dir{true};
  TestReader t;
  bool started_ = false;
  bool ended_ = false;
};

// From the entry menu, every text label of every document reached is typed
// (depth first, a few levels deep); each new document is walked with the
// window and cursor commands, and left with F6.
TEST_F(ShippedWalk, EveryReachableDocumentWalked) {
  ASSERT_TRUE(keys({}));
  visit(0);
  ASSERT_TRUE(keys({key::F7, 'e', key::Enter, key::End, key::Home, key::Tab, key::Enter, key::F6, key::ShiftF7,
                    key::Down, key::Enter, key::F6, key::F6}));
  ASSERT_TRUE(keys({key::F7, 'z', 'q', 'x', key::Enter, key::Home}));
  EXPECT_GE(seen_.size(), 10u) << "the walk reached the documents of the library";
  EXPECT_EQ(t.reader.service.last_error_code(), "");
  EXPECT_EQ(t.pc.stderr_text(), "");
}

}  // namespace
}  // namespace lumo::testing
