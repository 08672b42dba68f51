// hdxbuild import text: a small tree of text files imported and read in lumo.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "hdx/library.h"
#include "platform/key_codes.h"
#include "tests/hdxbuild/imported_library_walk.h"

namespace lumo::testing {
namespace {

namespace fs = std::filesystem;

class ImportText : public ImportedLibraryWalk {
 protected:
  // The base classes and tree are ready before this body runs, although tree is declared further
  // down. The bytes of photo.jpg are given with their length of 8, since a plain literal would end
  // at the first zero byte.
  ImportText() {
    // A tree with the hard cases: tabs, markup characters, a line that reads
    // like the end of a document, text that is not UTF-8, a binary file, a
    // hidden file and nested folders.
    const std::pair<const char*, std::string> files[] = {
        {"notes.txt",
         "Garden notes\n\tindented by a tab\n[not a highlight] and a \\ backslash\n"
         ".Q is no end line here\nthe last line \xe2\x80\x9cquoted\xe2\x80\x9d\n"},
        {"latin1.txt", "caf\xe9 au lait\n"},
        {"recipes/soup.txt", "Soup\nBoil the water.\n"},
        {"recipes/bread/rye.txt", "Rye bread\n"},
        {"photo.jpg", std::string("\xff\xd8\0\0JFIF", 8)},
        {".hidden.txt", "never imported\n"},
    };
    // Parent folders are made first, as ofstream does not create them. Binary mode keeps the bytes
    // exactly as listed.
    for (const auto& [name, bytes] : files) {
      fs::create_directories((tree / name).parent_path());
      std::ofstream(tree / name, std::ios::binary) << bytes;
    }
    // A compressed text file, as package documentation ships them.
    const std::string changelog = "Changes\n  * the first version\n";
    gzFile gz = gzopen((tree / "recipes/changelog.gz").c_str(), "wb");
    gzwrite(gz, changelog.data(), unsigned(changelog.size()));
    // Closing writes out what zlib still holds; the file must be complete before the importer
    // reads it.
    gzclose(gz);
  }
  ~ImportText() override { fs::remove_all(tree); }

  void start() { import_and_start("import text " + tree.string(), "text"); }

  // The process id keeps the trees of test processes running at the same time apart.
  const fs::path tree = fs::temp_directory_path() / ("lumo-text-tree-" + std::to_string(::getpid()));
};

TEST_F(ImportText, EveryFileADocumentEveryFolderAMenu) {
  start();
  // The five are notes.txt, latin1.txt, soup.txt, rye.txt and changelog.gz; the three folders are
  // the top, recipes and bread. The one file passed over is photo.jpg, so the hidden file is in
  // neither count.
  EXPECT_NE(output.find("imported 5 text files in 3 folders"), std::string::npos) << output;
  EXPECT_NE(output.find("1 files passed over"), std::string::npos) << output;
  EXPECT_TRUE(screen_has("recipes/")) << screen();
  EXPECT_FALSE(screen_has("hidden")) << screen();
  EXPECT_FALSE(screen_has("photo.jpg")) << screen();

  type(label_before("recipes/"));
  EXPECT_TRUE(screen_has("bread/")) << screen();
  type(label_before("changelog.gz"));
  EXPECT_TRUE(screen_has("  * the first version")) << "a compressed file is read unpacked\n" << screen();
  // F6 goes back to the recipes menu, where the label of soup.txt can be read.
  press({key::F6});
  type(label_before("soup.txt"));
  EXPECT_TRUE(screen_has("Boil the water.")) << screen();
  press({static_cast<KeyCode>(hdx::key_code("Alt-U"))});
  // The entry is third, after bread/ and changelog.gz, hence the label C. Beside the name stands
  // the first line of the file.
  EXPECT_TRUE(screen_has("<C> soup.txt      Soup")) << "Alt-U leads up to the folder's menu\n" << screen();
}

TEST_F(ImportText, TextShowsAsWrittenWhateverItHolds) {
  start();
  type(label_before("notes.txt"));
  EXPECT_TRUE(screen_has("        indented by a tab")) << screen();
  EXPECT_TRUE(screen_has("[not a highlight] and a \\ backslash")) << screen();
  // Unescaped, this line would end the document, and the quoted line after it would be lost.
  EXPECT_TRUE(screen_has(".Q is no end line here")) << screen();
  EXPECT_TRUE(screen_has("the last line \"quoted\"")) << "the text goes on after the .Q line\n" << screen();
  press({key::F6});
  type(label_before("latin1.txt"));
  // The screen holds code page 437, where é is 0x82; the file had it as 0xE9.
  EXPECT_TRUE(screen_has("caf\x82 au lait")) << "Latin-1 text is read as such\n" << screen();
}

TEST_F(ImportText, ContentsFindsAFileByName) {
  start();
  type(label_before("Contents"));
  ASSERT_TRUE(t.reader.document.is_index()) << screen();
  press({key::F7, 'r', 'y', 'e', key::Enter});
  EXPECT_TRUE(screen_has("Index Search Buffer")) << screen();
  EXPECT_TRUE(screen_has("recipes/bread/")) << screen();
  EXPECT_FALSE(screen_has("soup.txt")) << screen();
  // End goes to the last match, and Enter opens the file it leads to.
  press({key::End, key::Enter});
  EXPECT_TRUE(screen_has("Rye bread")) << screen();
}

}  // namespace
}  // namespace lumo::testing
