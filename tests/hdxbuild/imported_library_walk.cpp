#include "tests/hdxbuild/imported_library_walk.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/headless/scripted_run.h"

namespace lumo::testing {

int run_hdxbuild(const std::string& args, std::string& output) {
  const std::string log =
      (std::filesystem::temp_directory_path() / ("hdxbuild-" + std::to_string(::getpid()) + ".log")).string();
  const int status = std::system((std::string(HDXBUILD_PATH) + " " + args + " >" + log + " 2>&1").c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(log.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ImportedLibraryWalk::import_and_start(const std::string& args, const std::string& base) {
  ASSERT_EQ(run_hdxbuild(args + " -o " + dir.path().string(), output), 0) << output;
  t.pc.push_keys({});
  run([&] { t.reader.startup.run(Options{.base_name = base}); });
  ASSERT_FALSE(ended_) << "the reader ended at start: " << screen();
}

void ImportedLibraryWalk::press(const std::vector<KeyCode>& keys) {
  ASSERT_FALSE(ended_) << "the reader has ended";
  t.pc.push_keys(keys);
  run([&] { t.reader.control.main_control(); });
}

void ImportedLibraryWalk::type(const std::string& label) {
  std::vector<KeyCode> keys;
  for (char c : label) keys.push_back(static_cast<KeyCode>(static_cast<unsigned char>(c)));
  press(keys);
}

std::string ImportedLibraryWalk::label_before(const std::string& text) const {
  const std::string s = screen();
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) {
    std::size_t close = at;
    while (close > 0 && s[close - 1] == ' ') --close;  // "<A> text" in menus, "<A>text" in running text
    if (close == 0 || s[close - 1] != '>') continue;
    const auto open = s.rfind('<', close - 1);
    if (open != std::string::npos && close - 1 - open <= 3) return s.substr(open + 1, close - 2 - open);
  }
  return "";
}

void ImportedLibraryWalk::run(const std::function<void()>& body) {
  if (run_scripted(body).exited()) ended_ = true;
}

}  // namespace lumo::testing
