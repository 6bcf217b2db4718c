/*
 * Builds the "fs" plugin from without_commands, with no handler added here.
 */
#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

Plugin fs() { return without_commands("fs"); }

}  // namespace shell::plugins
