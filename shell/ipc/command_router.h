// Routes one call from the page: "plugin:<plugin>|<command>" through the
// permission check to its plugin, every other name to the program's invoke
// handler. Answers every call exactly once.
#pragma once

#include <string_view>
#include <vector>

#include "core/invocation.h"
#include "core/plugin.h"
#include "ipc/permissions.h"

namespace shell {

class CommandRouter {
 public:
  CommandRouter(std::vector<Plugin> plugins, InvokeHandler handler, PermissionTable permissions);

  // `window` is the label of the calling window.
  void route(Invocation invocation, std::string_view window) const;

 private:
  std::vector<Plugin> plugins_;
  InvokeHandler handler_;
  PermissionTable permissions_;
};

}  // namespace shell
