#include "permission_table.h"

#include <array>
#include <string_view>

namespace vellarion_config {

shell::PermissionTable permission_table() {
  // The ten shell and plugin commands the interface calls, for the window
  // "main"; every other "plugin:" call is refused.
  static constexpr std::array<std::string_view, 10> INTERFACE_COMMANDS = {
      "plugin:sql|load",        "plugin:sql|execute",     "plugin:sql|select",    "plugin:fs|read_file",
      "plugin:dialog|open",     "plugin:opener|open_url", "plugin:updater|check", "plugin:updater|download_and_install",
      "plugin:process|restart", "plugin:app|version",
  };
  std::vector<shell::PermissionEntry> entries;
  for (std::string_view key : INTERFACE_COMMANDS) entries.push_back({std::string(key), "main"});
  return shell::PermissionTable(std::move(entries));
}

}  // namespace vellarion_config
