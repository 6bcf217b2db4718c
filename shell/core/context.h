// Everything the shell needs to build the application: identity, the one
// window, the embedded interface, the asset scope, permissions and plugin
// settings. Built once at start, never changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ipc/permissions.h"
#include "schemes/asset_table.h"

namespace shell {

struct WindowConfig {
  std::string label;       // "main"
  std::string start_page;  // "index.html" of the embedded interface
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool resizable = true;
};

struct PluginSettings {
  std::vector<std::string> sql_preload;        // database URLs opened when the SQL plugin starts
  std::vector<std::string> updater_endpoints;  // the update feed
  std::string updater_pubkey;                  // minisign public key, base64
  bool fs_require_literal_leading_dot = true;
};

struct AppContext {
  std::string product_name;
  std::string version;     // "0.1.3"
  std::string identifier;  // reverse-DNS; names the data, cache and config folders
  WindowConfig window;
  AssetTable assets;
  std::vector<std::string> asset_scope;  // patterns, "$DOCUMENT/..."
  PermissionTable permissions;
  std::vector<std::string> file_scope;  // path patterns of the file plugin, "$DOCUMENT/**"
  std::vector<std::string> url_scope;   // URLs the opener may open, "https://*"
  PluginSettings plugins;
  std::span<const std::uint8_t> window_icon_rgba;  // 8-bit RGBA rows, top first
  int window_icon_size = 0;                        // width = height
};

}  // namespace shell
