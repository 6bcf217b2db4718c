// The application shell: collects plugins and the program's invoke handler,
// then builds the window from the context and runs the GTK main loop.
#pragma once

#include <vector>

#include "core/context.h"
#include "core/invocation.h"
#include "core/plugin.h"
#include "core/result.h"
#include "core/single_instance.h"

namespace shell {

// Whether WebKitWebDriver started the program ("--automation", the driver's
// convention, not an option of the program).
bool launched_by_web_driver();

class AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& invoke_handler(InvokeHandler handler);

  // Opens the window and runs the event loop on the calling (main) thread
  // until the app quits: its window closed, the page closed itself, or the
  // process was asked to end (SIGTERM, SIGINT, SIGHUP), each time once the
  // page has stored what it holds (at most a few seconds). A later start on
  // the same data folder brings the window of `instance` forward. Fails
  // when the application cannot be built.
  Status run(AppContext context, AppInstance* instance = nullptr);

  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  std::vector<Plugin> plugins_;
  InvokeHandler handler_;
};

}  // namespace shell
