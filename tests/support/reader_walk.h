// A reader over the scripted PC walked as a user walks it: started on a
// library, keys pressed through the command loop, the screen read back.
// The walks of the shipped library and of imported libraries share it.
//
//   ReaderWalk w;
//   w.start_in(folder, Options{.base_name = "man"});
//   w.type("a"); w.search("grep"); w.press({key::Enter});
//   EXPECT_EQ(w.title(), "GREP(1)");
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "reader/screen/video.h"
#include "tests/support/test_reader.h"

namespace lumo::testing {

class ReaderWalk {
 public:
  ReaderWalk() = default;
  ~ReaderWalk();
  ReaderWalk(const ReaderWalk&) = delete;
  ReaderWalk& operator=(const ReaderWalk&) = delete;

  // Starts the reader on the library of the current folder, `keys` pressed first.
  void start(const std::vector<KeyCode>& keys = {}, const Options& options = {});
  // The same in `folder`, which is the current folder until the walk ends.
  void start_in(const std::filesystem::path& folder, const Options& options = {});
  // The keys, through the command loop until they run out.
  void press(const std::vector<KeyCode>& keys);
  // Each character a key, in one go.
  void type(std::string_view text);
  // F7, the pattern and Enter: the prompt reads its own keys.
  void search(std::string_view pattern);
  bool ended() const { return ended_; }

  std::string row(int r) const { return t.pc.row_trimmed(r); }
  std::string title() const { return row(0); }
  std::string message() const { return t.pc.row_text(kMessageRow).substr(1, 60); }
  std::string screen() const { return t.pc.screen_text(); }
  bool screen_has(std::string_view text) const { return screen().find(text) != std::string::npos; }
  // The first row that holds the text; -1 when none does.
  int row_with(std::string_view text) const;
  // Moves the line cursor of an index down to the row (shown in the
  // highlight colour); false when it never gets there.
  bool select_row(int target);

  TestReader t;

 private:
  void run(const std::function<void()>& body);

  bool ended_ = false;
  std::optional<std::filesystem::path> previous_folder_;
};

}  // namespace lumo::testing
