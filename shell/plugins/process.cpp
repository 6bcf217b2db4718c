/*
 * Registers the process plugin with no commands, so every call to it is not found.
 */
#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

Plugin process() { return without_commands("process"); }

}  // namespace shell::plugins
