#include <memory>

#include "core/folders.h"
#include "plugins/plugins.h"
#include "plugins/sql/sql_bridge.h"

namespace shell::plugins {

// The SQL bridge: its databases live in the configuration folder, which is
// known once the plugin starts with the application's identifier.
Plugin sql() {
  auto bridge = std::make_shared<std::unique_ptr<SqlBridge>>();
  Plugin plugin;
  plugin.name = "sql";
  plugin.handle = [bridge](std::string_view command, Invocation& invocation) {
    if (!*bridge) *bridge = std::make_unique<SqlBridge>(std::nullopt);
    return (*bridge)->handle(command, invocation.args_json, invocation.resolver);
  };
  plugin.start = [bridge](const PluginHost& host) {
    *bridge = std::make_unique<SqlBridge>(folders::config_dir(host.context->identifier));
    (*bridge)->preload(host.context->plugins.sql_preload);
  };
  return plugin;
}

}  // namespace shell::plugins
