/*
 * Checks the resolved table: every entry is bound to "main", there are 132 distinct keys, chosen
 * keys are allowed or refused, and each plugin has the expected number of commands.
 */
#include "permission_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

TEST(PermissionTable, TheOneCapabilityResolvedForTheMainWindow) {
  shell::PermissionTable table = vellarion_config::permission_table();
  std::set<std::string> keys;
  for (const auto& entry : table.allowed()) {
    EXPECT_EQ(entry.window_pattern, "main") << entry.key;
    keys.insert(entry.key);
  }
  EXPECT_EQ(table.allowed().size(), 132u);  // 129 of the capability + 3 credential-store keys
  // A set drops repeats, so a set smaller than the table means some key appears twice.
  EXPECT_EQ(keys.size(), 132u) << "a key is listed twice";

  // Each key is looked up exactly as written, and all of these must be refused: commands absent
  // from ALLOWED (set_title, close), a plugin absent altogether (shell), another window label, an
  // empty label, a trailing space and an upper-case "FS".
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
  for (const auto& c : cases) EXPECT_EQ(table.allows(c.key, c.window), c.allowed) << c.key << " @ " << c.window;

  std::map<std::string, int> per_plugin;
  // "plugin:" is seven characters, so the plugin name runs from index 7 up to the bar: for
  // "plugin:fs|read_file", find('|') is 9 and substr(7, 2) gives "fs".
  for (const auto& key : keys) per_plugin[key.substr(7, key.find('|') - 7)]++;
  // These counts sum to 132 and mirror ALLOWED group by group, so a command moved between plugins
  // fails here even when the total stays the same.
  std::map<std::string, int> expected = {{"app", 7},     {"event", 4},     {"image", 5},   {"menu", 22},
                                         {"path", 8},    {"resources", 1}, {"tray", 11},   {"webview", 4},
                                         {"window", 26}, {"dialog", 5},    {"fs", 24},     {"opener", 2},
                                         {"process", 2}, {"sql", 4},       {"updater", 4}, {"credentials", 3}};
  EXPECT_EQ(per_plugin, expected);
}
