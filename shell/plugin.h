// A shell plugin: answers the "plugin:<name>|<command>" calls that passed the
// permission check.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "invocation.h"

namespace shell {

struct Plugin {
  std::string name;  // "updater", "opener", "dialog", "fs", "process", "sql", "app"
  // Takes the call and answers it through the invocation's resolver, or
  // returns false when the plugin has no such command.
  std::function<bool(std::string_view command, Invocation& invocation)> handle;
};

}  // namespace shell
