#include "app_config.h"

#include "build_settings.h"
#include "permission_table.h"
#include "window_icon.h"

namespace vellarion_config {

shell::AppContext generate_context(const shell::AssetTable& assets) {
  shell::AppContext context;
  context.product_name = std::string(PRODUCT_NAME);
  context.version = std::string(app_version());
  context.identifier = build::APP_IDENTIFIER;

  context.window.label = "main";
  context.window.start_page = "index.html";
  context.window.title = std::string(PRODUCT_NAME);
  context.window.width = 1280;
  context.window.height = 800;
  context.window.min_width = 800;
  context.window.min_height = 600;
  context.window.resizable = true;

  context.assets = assets;
  // Outputs may be saved into any folder under Documents (the settings' output
  // folder), and must show wherever they were saved; the file plugin reaches
  // the same folder.
  context.asset_scope = {"$DOCUMENT/**"};
  context.permissions = permission_table();
  context.file_scope = file_scope();
  context.url_scope = url_scope();

  context.plugins.sql_preload = {"sqlite:vellarion.db"};
  context.plugins.updater_endpoints = {build::UPDATER_ENDPOINT};
  context.plugins.updater_pubkey = build::UPDATER_PUBKEY;
  context.plugins.fs_require_literal_leading_dot = false;

  context.window_icon_rgba = WINDOW_ICON_RGBA;
  context.window_icon_size = WINDOW_ICON_SIZE;
  return context;
}

}  // namespace vellarion_config
