/*
 * Dispatches a call by name: a plugin name must pass the permission table for the calling window,
 * then splits at the first '|' into plugin and command and is offered to each plugin of that name
 * until one takes it; any other name goes to the invoke handler. Each path ends with a handler
 * taking the call or a rejection.
 */
#include "ipc/command_router.h"

#include <string>

namespace shell {

namespace {

constexpr std::string_view PLUGIN_PREFIX = "plugin:";

}  // namespace

CommandRouter::CommandRouter(std::vector<Plugin> plugins, InvokeHandler handler, PermissionTable permissions)
    : plugins_(std::move(plugins)), handler_(std::move(handler)), permissions_(std::move(permissions)) {}

void CommandRouter::route(Invocation invocation, std::string_view window) const {
  const std::string name = invocation.command;
  if (name.rfind(PLUGIN_PREFIX, 0) == 0) {
    if (!permissions_.allows(name, window)) {
      invocation.resolver.reject("Command " + name + " not allowed by ACL");
      return;
    }
    std::string_view rest = std::string_view(name).substr(PLUGIN_PREFIX.size());
    // A plugin name without '|' is never split and falls through to "not found".
    auto bar = rest.find('|');
    if (bar != std::string_view::npos) {
      std::string_view plugin = rest.substr(0, bar);
      std::string_view command = rest.substr(bar + 1);
      for (const Plugin& p : plugins_) {
        if (p.name == plugin && p.handle && p.handle(command, invocation)) return;
      }
    }
    invocation.resolver.reject("Command " + name + " not found");
    return;
  }
  if (handler_ && handler_(invocation)) return;
  invocation.resolver.reject("Command " + name + " not found");
}

}  // namespace shell
