// A shell plugin: answers the "plugin:<name>|<command>" calls that passed the
// permission check.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/invocation.h"

namespace shell {

// What a plugin may use of the running application.
struct PluginHost {
  const AppContext* context = nullptr;  // identity, plugin settings
  // The title of the window "main" (read on the main thread).
  std::function<std::string()> window_title;
};

struct Plugin {
  std::string name;  // "updater", "opener", "dialog", "fs", "process", "sql", "app"
  // Takes the call and answers it through the invocation's resolver, or
  // returns false when the plugin has no such command. Called on the main
  // thread: work that blocks belongs on a thread of the plugin's own.
  std::function<bool(std::string_view command, Invocation& invocation)> handle;
  // Optional: called once on the main thread before the window opens.
  std::function<void(const PluginHost& host)> start = nullptr;
};

}  // namespace shell
