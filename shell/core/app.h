// The application shell: collects plugins and the program's invoke handler,
// then builds the window from the context and runs the GTK main loop.
#pragma once

#include <vector>

#include "core/context.h"
#include "core/invocation.h"
#include "core/plugin.h"
#include "core/result.h"

namespace shell {

class AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& invoke_handler(InvokeHandler handler);

  // Opens the window and runs the event loop on the calling (main) thread
  // until the window is closed. Fails when the application cannot be built.
  Status run(AppContext context);

  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  std::vector<Plugin> plugins_;
  InvokeHandler handler_;
};

}  // namespace shell
