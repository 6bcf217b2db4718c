/*
 * Builds the "window" plugin, which answers "title" with what the host's title function returns at
 * each call.
 */
#include "plugins/app_window/app_window.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace shell::plugins {

Plugin window() {
  // Shared, so that start fills the same slot the handler reads.
  auto title = std::make_shared<std::function<std::string()>>();
  Plugin plugin{"window", [title](std::string_view command, Invocation& invocation) {
                  if (command != "title") return false;
                  // An empty slot gives ""; the replace handler puts U+FFFD in place of invalid
                  // UTF-8 instead of dump throwing.
                  invocation.resolver.resolve_json(nlohmann::json(*title ? (*title)() : std::string())
                                                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
                  return true;
                }};
  plugin.start = [title](const PluginHost& host) { *title = host.window_title; };
  return plugin;
}

}  // namespace shell::plugins
