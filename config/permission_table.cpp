/*
 * Resolves the application's single capability into a flat permission table and supplies the file
 * and URL scopes beside it. ALLOWED lists, per plugin, the commands the interface may call.
 * permission_table turns each pair into a key of the form "plugin:<plugin>|<command>" bound to the
 * window labelled MAIN_WINDOW. file_scope and url_scope return fixed pattern lists and share no
 * state with the table.
 */
#include "permission_table.h"

#include <string_view>
#include <utility>

namespace vellarion_config {

namespace {

using Commands = std::vector<std::string_view>;

// The one capability, resolved: the default sets of the core parts and of the
// plugins, SQL execute and select, and reading and writing under Documents.
// No command here changes a window, and nothing is denied.
const std::vector<std::pair<std::string_view, Commands>> ALLOWED = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version", "shell_version"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append",
      "create_default",
      "get",
      "insert",
      "is_checked",
      "is_enabled",
      "items",
      "new",
      "popup",
      "prepend",
      "remove",
      "remove_at",
      "set_accelerator",
      "set_as_app_menu",
      "set_as_help_menu_for_nsapp",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_checked",
      "set_enabled",
      "set_icon",
      "set_text",
      "text"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu", "set_show_menu_on_left_click",
      "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors",
      "current_monitor",
      "cursor_position",
      "get_all_windows",
      "inner_position",
      "inner_size",
      "internal_toggle_maximize",
      "is_always_on_top",
      "is_closable",
      "is_decorated",
      "is_enabled",
      "is_focused",
      "is_fullscreen",
      "is_maximizable",
      "is_maximized",
      "is_minimizable",
      "is_minimized",
      "is_resizable",
      "is_visible",
      "monitor_from_point",
      "outer_position",
      "outer_size",
      "primary_monitor",
      "scale_factor",
      "theme",
      "title"}},
    {"dialog", {"ask", "confirm", "message", "open", "save"}},
    {"fs",
     {"copy_file",
      "create",
      "exists",
      "fstat",
      "ftruncate",
      "lstat",
      "mkdir",
      "open",
      "read",
      "read_dir",
      "read_file",
      "read_text_file",
      "read_text_file_lines",
      "read_text_file_lines_next",
      "remove",
      "rename",
      "seek",
      "stat",
      "truncate",
      "unwatch",
      "watch",
      "write",
      "write_file",
      "write_text_file"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"process", {"exit", "restart"}},
    {"sql", {"close", "execute", "load", "select"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    // The interface's API keys in the system's credential store.
    {"credentials", {"get", "set", "delete"}},
};

// Must equal the label generate_context gives the window; any other label is refused every key, as
// the test's "other" case shows.
constexpr std::string_view MAIN_WINDOW = "main";

}  // namespace

// Walks ALLOWED plugin by plugin, so the entries keep its order; a pair listed twice is not merged
// here, which is why the test compares the entry count with the count of distinct keys.
shell::PermissionTable permission_table() {
  std::vector<shell::PermissionEntry> entries;
  for (const auto& [plugin, commands] : ALLOWED) {
    for (std::string_view command : commands) {
      // For example the pair ("fs", "read_file") becomes the key "plugin:fs|read_file" for window
      // "main"; both string_views are copied into owned strings for the entry.
      entries.push_back({"plugin:" + std::string(plugin) + "|" + std::string(command), std::string(MAIN_WINDOW)});
    }
  }
  return shell::PermissionTable(std::move(entries));
}

std::vector<std::string> file_scope() {
  // From the document grants and the inline scope entry; together: Documents
  // and everything beneath it.
  return {"$DOCUMENT", "$DOCUMENT/**", "$DOCUMENT/**"};
}

// Four patterns, one per scheme: mailto and tel links, and web addresses over http and https.
std::vector<std::string> url_scope() { return {"mailto:*", "tel:*", "http://*", "https://*"}; }

}  // namespace vellarion_config
