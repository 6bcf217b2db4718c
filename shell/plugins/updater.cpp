#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

// Builds the "updater" plugin through without_commands, given only its name.
Plugin updater() { return without_commands("updater"); }

}  // namespace shell::plugins
