/*
 * Builds a small library in memory, has the hdx writer turn it into files once, and runs a
 * scripted reader on them. The documents refer to one another by name across packed volume 1 and
 * plain volume 2, so renaming one means changing the links, keys and list lines that name it. The
 * run functions do not write the library: write_small_library must have put it in the work folder
 * first.
 */
#include "small_library.h"

#include <string>

#include "fuzz_support.h"

namespace lumo::fuzz {

hdx::Library small_library() {
  hdx::Library lib;
  lib.entry = "Main";
  lib.keys.push_back({hdx::key_code("F1"), "**Help"});
  lib.keys.push_back({hdx::key_code("F2"), "@readme.txt"});
  lib.keys.push_back({hdx::key_code("F3"), "@toc.txt"});
  auto& dom = lib.add_domain("manuals", "Main");
  dom.keys.push_back({hdx::key_code("F4"), "**(plain)Dogs"});
  auto& man = dom.add_volume(1, "man1.ddb_packed");
  man.add_document({.name = "Main",
                    .kind = hdx::Kind::Menu,
                    .links = {{"A", "**Cats"},
                              {"B", "**Dogs"},
                              {"I", "**Index"},
                              {"L", "**(plain)List"},
                              {"H", "**Help"},
                              {"G", "**Long"},
                              {"<Esc>", hdx::Target::previous()},
                              {"Z", hdx::Target::exit()}},
                    .text = "[Main menu]\n\n  <A> Cats\n  <B> Dogs\n  <I> Index\n  <L> List\n  <H> Help\n  <G> Long\n  <Z> Exit\n"});
  std::string cats = ".Fcats\n[Cats]\n";
  for (int i = 0; i < 60; ++i) cats += "Line " + std::to_string(i) + " of the cats, with a [word] and <A> link.\n";
  // Text goes on after .Q, so a walk that missed the end line would show this last sentence.
  cats += ".Fmore\n\nThe last line.\n.Q\nNever shown.\n";
  man.add_document({.name = "Cats", .links = {{"A", "**Main"}, {"<F9>", "**Dogs"}}, .text = cats});
  man.add_document({.name = "Index",
                    .kind = hdx::Kind::Index,
                    .text = "[Index of animals]\n"
                            "- Animals\n"
                            "  - Cats -> Cats\n"
                            "    - Purring -> Cats\n"
                            "  - Dogs -> Dogs\n"
                            "- Help -> Help\n"});
  man.add_document({.name = "Help", .parent = hdx::Target("**Main"), .text = "Help text.\n\\[not a word\\]\n"});
  auto& plain = dom.add_volume(2, "plain.ddb");
  plain.add_document({.name = "Dogs", .links = {{"A", "**Cats"}}, .text = "Dogs bark.\n<A> cats\n/Q\n"});
  plain.add_document({.name = "List",
                      .kind = hdx::Kind::List,
                      .text = "[A list]\n- Cats -> Cats\n- Dogs -> Dogs\n- Main -> Main\n"});
  // Longer than two text buffers and than a packed chunk.
  std::string long_text = "[A long document]\n";
  // The remainder 7 puts a .Fpage line before rows 7, 57, 107, 157 and 207; every third row from 0
  // carries a mark, 74 in all. The text comes to 7287 bytes, and cutting rows could bring it under
  // the sizes it has to exceed.
  for (int i = 0; i < 220; ++i) {
    long_text += (i % 50 == 7 ? ".Fpage\n" : "") + std::string("Row ") + std::to_string(i) + " of a long document";
    long_text += i % 3 == 0 ? " with a <A> mark.\n" : ".\n";
  }
  man.add_document({.name = "Long", .links = {{"A", "**Main"}}, .text = long_text});
  lib.plain_files.push_back({.name = "readme.txt", .text = "A plain file.\nSecond line.\n"});
  // No plain file named missing.txt is added, so the second entry leads to a file the model does
  // not hold.
  lib.plain_files.push_back({.name = "toc.txt",
                             .contents = true,
                             .title = "Contents",
                             .text = "- Read me -> readme.txt\n- Missing -> missing.txt\n"});
  return lib;
}

void write_small_library(const std::string& dir) {
  // The flag takes no account of dir: a later call with another folder writes nothing, and files a
  // target has overwritten are not restored. It is set after the write, so one that throws is
  // tried again.
  static bool written = false;
  if (written) return;
  hdx::write_library(small_library(), dir, {.base_name = "lib"});
  written = true;
}

void run_small_library(const std::vector<KeyCode>& keys) {
  FuzzReader f;
  f.pc.push_keys(keys);
  run_reader([&] {
    Options options;
    options.base_name = "lib";
    f.reader.startup.run(options);
  });
}

void run_small_library(const std::vector<Input>& inputs) {
  FuzzReader f;
  // Three inputs make three calls of one element, not one call of three, so that each is waited
  // for.
  for (const Input& input : inputs) f.pc.push_inputs({input});
  run_reader([&] {
    Options options;
    options.base_name = "lib";
    options.mouse = true;
    f.reader.startup.run(options);
  });
}

}  // namespace lumo::fuzz
