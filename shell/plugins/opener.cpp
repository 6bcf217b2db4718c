#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

// Link interception itself lives in the window's navigation policy: a link
// leaving the app's origin opens in the default application.
Plugin opener(LinkInterception) { return without_commands("opener"); }

}  // namespace shell::plugins
