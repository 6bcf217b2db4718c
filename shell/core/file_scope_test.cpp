/*
 * Checks FileScope::resolve against the configured file scope, in a temporary home holding a
 * Documents folder with hidden entries, a Desktop outside it, and links running in both
 * directions. Each case pairs a request with the path it should resolve to, or with refusal and
 * the "forbidden path" error text. Further tests turn on literal_leading_dot and reach the
 * Documents folder through a link whose name holds a wildcard.
 */
#include "core/file_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "permission_table.h"
#include "temp_home.h"

namespace fs = std::filesystem;

class FileScopeTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome temp_home;
  const fs::path home = temp_home.home();
  const fs::path documents = temp_home.documents();

  void SetUp() override {
    fs::create_directories(documents / "Vellarion/Uploads");
    fs::create_directories(documents / ".config-like");
    fs::create_directories(home / "Desktop");
    for (const fs::path& file : {documents / "Vellarion/Uploads/a.png", documents / ".secret",
                                 documents / ".config-like/deep.txt", home / "Desktop/b.png"}) {
      std::ofstream(file) << "x";
    }
    fs::create_symlink(home / "Desktop/b.png", documents / "leaves.png");
    fs::create_symlink(home / "Desktop", documents / "desktop-folder");
    fs::create_symlink(documents / "Vellarion/Uploads/a.png", home / "Desktop/into-documents.png");
  }
  // vellarion_config::file_scope() supplies the patterns under test; the dot rule stays off unless
  // a test asks for it.
  shell::FileScope scope(bool literal_leading_dot = false) const {
    return shell::FileScope(vellarion_config::file_scope(), literal_leading_dot);
  }
};

TEST_F(FileScopeTest, DocumentsAndEverythingBeneathIt) {
  std::string d = documents.string();
  std::string h = home.string();
  struct Case {
    std::string path;
    std::string opened;  // empty: refused
  } cases[] = {
      {d, d},
      {d + "/", d},
      {d + "/Vellarion/Uploads/a.png", d + "/Vellarion/Uploads/a.png"},
      {d + "/Vellarion/Uploads/not-yet.png", d + "/Vellarion/Uploads/not-yet.png"},  // the read then fails
      {d + "/.secret", d + "/.secret"},
      {d + "/.config-like/deep.txt", d + "/.config-like/deep.txt"},
      {d + "/./Vellarion/../.secret", d + "/.secret"},
      {h + "/Desktop/into-documents.png", d + "/Vellarion/Uploads/a.png"},  // what is read lies in Documents
      {h + "/Desktop/b.png", ""},
      {d + "/../Desktop/b.png", ""},
      {d + "/Vellarion/../../Desktop/b.png", ""},
      {d + "/leaves.png", ""},                             // a link leading out
      {d + "/desktop-folder/b.png", ""},                   // through a linked folder
      {d + "/desktop-folder/../.secret", d + "/.secret"},  // ".." is taken as written, before links
      {h, ""},
      {h + "/DocumentsX/a.png", ""},
      {"/", ""},
      {"Documents/.secret", ""},
      {"", ""},
      {d + "/.secret" + std::string(1, '\0') + "x", ""},
  };
  for (const auto& c : cases) {
    // documents is passed as written, and the scope resolves it itself.
    auto resolved = scope().resolve(c.path, documents);
    if (c.opened.empty()) {
      ASSERT_FALSE(resolved) << c.path;
      // The error repeats the request verbatim, the empty and NUL-bearing requests included.
      EXPECT_EQ(resolved.error(), "forbidden path: " + c.path);
    } else {
      ASSERT_TRUE(resolved) << c.path << ": " << resolved.error();
      EXPECT_EQ(resolved->string(), c.opened) << c.path;
    }
  }
}

TEST_F(FileScopeTest, LiteralLeadingDotKeepsWildcardsOffHiddenNames) {
  std::string d = documents.string();
  EXPECT_TRUE(scope(true).resolve(d + "/Vellarion/Uploads/a.png", documents));
  // .secret directly under Documents would need "**" to match a hidden name, which the option
  // forbids.
  EXPECT_FALSE(scope(true).resolve(d + "/.secret", documents));
  // .config-like is hidden too, so nothing beneath it is reached either.
  EXPECT_FALSE(scope(true).resolve(d + "/.config-like/deep.txt", documents));
}

TEST_F(FileScopeTest, TheDocumentsFolderIsFoundThroughItsLinkAndNamedLiterally) {
  fs::path linked = home / "Docs*";  // a wildcard in the folder's own name is no pattern
  fs::create_symlink(documents, linked);
  // Documents given through the link Docs* resolves to the real folder, so both the real and the
  // linked spelling of a request pass.
  EXPECT_TRUE(scope().resolve((documents / ".secret").string(), linked));
  EXPECT_TRUE(scope().resolve((linked / ".secret").string(), linked));
  fs::create_directories(home / "DocsX");
  std::ofstream(home / "DocsX/a") << "x";
  shell::FileScope by_name({"$DOCUMENT/**"}, false);
  // Docs* is taken as a name, never a pattern, and resolves to the real Documents folder, so
  // DocsX/a stays outside.
  EXPECT_FALSE(by_name.resolve((home / "DocsX/a").string(), home / "Docs*"));
  // Without a Documents folder, a $DOCUMENT pattern matches nothing.
  EXPECT_FALSE(by_name.resolve((documents / ".secret").string(), std::nullopt));
}
