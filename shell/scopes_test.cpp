/*
 * Tests the policies built from the app's configuration. It covers the command permission table
 * for the main window, FileScope resolution of paths under Documents (links, hidden names, "..", a
 * linked Documents folder), the scope of URLs that may be opened externally, and the helpers that
 * restart the running executable with its own arguments.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "file_scope.h"
#include "folders.h"
#include "permission_table.h"
#include "process_image.h"
#include "temp_home.h"
#include "url_scope.h"

namespace fs = std::filesystem;

// Every entry must name the "main" window. 132 entries with 132 distinct keys means no key is
// listed twice.
TEST(PermissionTable, TheOneCapabilityResolvedForTheMainWindow) {
  shell::PermissionTable table = vellarion_config::permission_table();
  std::set<std::string> keys;
  for (const auto& entry : table.allowed()) {
    EXPECT_EQ(entry.window_pattern, "main") << entry.key;
    keys.insert(entry.key);
  }
  EXPECT_EQ(table.allowed().size(), 132u);  // 129 of the capability + 3 credential-store keys
  EXPECT_EQ(keys.size(), 132u) << "a key is listed twice";

  struct Case {
    const char* key;
    const char* window;
    bool allowed;
  } cases[] = {
      {"plugin:window|title", "main", true},
      {"plugin:window|set_title", "main", false},
      {"plugin:window|close", "main", false},
      {"plugin:window|set_size", "main", false},
      {"plugin:fs|read_file", "main", true},
      {"plugin:fs|write_file", "main", true},
      {"plugin:fs|read_text_file_lines_next", "main", true},
      {"plugin:shell|execute", "main", false},
      {"plugin:shell|open", "main", false},
      {"plugin:opener|open_url", "main", true},
      {"plugin:opener|open_path", "main", false},
      {"plugin:process|restart", "main", true},
      {"plugin:process|exit", "main", true},
      {"plugin:app|version", "main", true},
      {"plugin:app|set_app_theme", "main", false},
      {"plugin:sql|execute", "main", true},
      {"plugin:updater|download_and_install", "main", true},
      {"plugin:dialog|open", "main", true},
      {"plugin:menu|set_as_windows_menu_for_nsapp", "main", true},
      {"plugin:credentials|get", "main", true},
      {"plugin:credentials|set", "main", true},
      {"plugin:credentials|delete", "main", true},
      {"plugin:app|version", "other", false},
      {"plugin:fs|read_file", "main-2", false},
      {"plugin:fs|read_file", "", false},
      {"plugin:fs|read_file ", "main", false},
      {"plugin:FS|read_file", "main", false},
  };
  // As the cases show, matching is exact: a trailing space, an uppercase plugin name, another
  // window, "main-2" and an empty window are all refused.
  for (const auto& c : cases) EXPECT_EQ(table.allows(c.key, c.window), c.allowed) << c.key << " @ " << c.window;

  std::map<std::string, int> per_plugin;
  // substr(7, …) skips the seven characters of "plugin:" and keeps the text up to '|'. For
  // "plugin:fs|read_file", find gives 9, so the length is 2 and the result is "fs". The expected
  // counts add up to 132.
  for (const auto& key : keys) per_plugin[key.substr(7, key.find('|') - 7)]++;
  std::map<std::string, int> expected = {{"app", 7},     {"event", 4},     {"image", 5},   {"menu", 22},
                                         {"path", 8},    {"resources", 1}, {"tray", 11},   {"webview", 4},
                                         {"window", 26}, {"dialog", 5},    {"fs", 24},     {"opener", 2},
                                         {"process", 2}, {"sql", 4},       {"updater", 4}, {"credentials", 3}};
  EXPECT_EQ(per_plugin, expected);
}

// SetUp adds a hidden file, a hidden folder and three links: a file link leading out of Documents,
// a folder link leading out, and a Desktop link leading back into Documents.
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
  // Each call builds a scope from the configured patterns, choosing whether wildcards may match
  // names that begin with a dot.
  shell::FileScope scope(bool literal_leading_dot = false) const {
    return shell::FileScope(vellarion_config::file_scope(), literal_leading_dot);
  }
};

// A missing file inside the scope is accepted, and only the later read fails. A link is judged by
// its target, in both directions. In "desktop-folder/../.secret" the ".." is removed before the
// link is followed, so the path stays in Documents.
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
  // A refusal must carry the message "forbidden path: " followed by the input exactly as given.
  for (const auto& c : cases) {
    auto resolved = scope().resolve(c.path, documents);
    if (c.opened.empty()) {
      ASSERT_FALSE(resolved) << c.path;
      EXPECT_EQ(resolved.error(), "forbidden path: " + c.path);
    } else {
      ASSERT_TRUE(resolved) << c.path << ": " << resolved.error();
      EXPECT_EQ(resolved->string(), c.opened) << c.path;
    }
  }
}

// With literal_leading_dot set, a wildcard no longer matches a hidden name, so ".secret" and
// everything under ".config-like" are refused, while a.png is still allowed.
TEST_F(FileScopeTest, LiteralLeadingDotKeepsWildcardsOffHiddenNames) {
  std::string d = documents.string();
  EXPECT_TRUE(scope(true).resolve(d + "/Vellarion/Uploads/a.png", documents));
  EXPECT_FALSE(scope(true).resolve(d + "/.secret", documents));
  EXPECT_FALSE(scope(true).resolve(d + "/.config-like/deep.txt", documents));
}

// Documents is given through a link named "Docs*". Paths written through the link or through the
// real folder both match, because the folder is canonicalised. The "*" in its name is taken as a
// literal character, so "DocsX" does not match.
TEST_F(FileScopeTest, TheDocumentsFolderIsFoundThroughItsLinkAndNamedLiterally) {
  fs::path linked = home / "Docs*";  // a wildcard in the folder's own name is no pattern
  fs::create_symlink(documents, linked);
  EXPECT_TRUE(scope().resolve((documents / ".secret").string(), linked));
  EXPECT_TRUE(scope().resolve((linked / ".secret").string(), linked));
  fs::create_directories(home / "DocsX");
  std::ofstream(home / "DocsX/a") << "x";
  shell::FileScope by_name({"$DOCUMENT/**"}, false);
  EXPECT_FALSE(by_name.resolve((home / "DocsX/a").string(), home / "Docs*"));
  EXPECT_FALSE(by_name.resolve((documents / ".secret").string(), std::nullopt));
}

// As the cases show, the scheme is compared without case and returned in lowercase, while host,
// path, query and fragment stay unchanged. "https:" without "//", a leading space, a newline, a
// space in the host, an empty string and a plain path are refused, each with the message "Not
// allowed to open url " followed by the input.
TEST(UrlScope, OnlyMailTelephoneAndWebAddresses) {
  struct Case {
    const char* url;
    const char* opened;  // nullptr: refused
  } cases[] = {
      {"https://vellarion.example/changelog/v0.1.3", "https://vellarion.example/changelog/v0.1.3"},
      {"http://127.0.0.1:8080/x?y=1#z", "http://127.0.0.1:8080/x?y=1#z"},
      {"mailto:team@vellarion.example", "mailto:team@vellarion.example"},
      {"tel:+4912345", "tel:+4912345"},
      {"HTTPS://Example.org/Path", "https://Example.org/Path"},  // schemes compare without case
      {"Mailto:a@b.c", "mailto:a@b.c"},
      {"file:///etc/passwd", nullptr},
      {"FILE:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"ftp://example.org/", nullptr},
      {"https:example.org", nullptr},
      {"httpsx://example.org", nullptr},
      {" https://example.org", nullptr},
      {"https://example.org/\nfile:///etc/passwd", nullptr},
      {"https://exa mple.org", nullptr},
      {"", nullptr},
      {"/etc/passwd", nullptr},
  };
  for (const auto& c : cases) {
    auto result = shell::url_in_scope(vellarion_config::url_scope(), c.url);
    if (c.opened == nullptr) {
      ASSERT_FALSE(result) << c.url;
      EXPECT_EQ(result.error(), std::string("Not allowed to open url ") + c.url);
    } else {
      ASSERT_TRUE(result) << c.url;
      EXPECT_EQ(*result, c.opened);
    }
  }
}

// The explicit length 34 keeps the embedded NULs, which the const char* constructor would stop at,
// and ends right after "x". Two NULs in a row give an empty argument.
TEST(Restart, StartsTheInstalledExecutableWithTheSameArguments) {
  using V = std::vector<std::string>;
  EXPECT_EQ(shell::split_command_line(std::string("/usr/bin/vellarion\0--automation\0\0x\0", 34)),
            (V{"/usr/bin/vellarion", "--automation", "", "x"}));
  EXPECT_EQ(shell::split_command_line(""), V{});

  char pattern[] = "/tmp/vellarion-restart-XXXXXX";
  fs::path dir = mkdtemp(pattern);
  fs::path installed = dir / "vellarion";
  std::ofstream(installed) << "new";
  // Linux appends " (deleted)" to the /proc/self/exe target when the running file has been
  // replaced. The cases show the suffix is dropped when it is added text, and kept when a file
  // with that full name exists.
  EXPECT_EQ(shell::executable_to_restart(installed.string() + " (deleted)"), installed);  // replaced by an update
  EXPECT_EQ(shell::executable_to_restart(installed.string()), installed);
  std::ofstream(dir / "odd (deleted)") << "x";  // a file really named so is kept
  EXPECT_EQ(shell::executable_to_restart((dir / "odd (deleted)").string()), dir / "odd (deleted)");
  fs::remove_all(dir);

  // The reported executable must be the very file /proc/self/exe names, and at least one argument
  // must be present.
  auto own = shell::own_command_line();
  ASSERT_TRUE(own) << own.error();
  EXPECT_TRUE(fs::equivalent(own->executable, "/proc/self/exe"));
  EXPECT_FALSE(own->arguments.empty());
}
