/*
 * Builds the "dialog" plugin from without_commands, with no handler added here.
 */
#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

Plugin dialog() { return without_commands("dialog"); }

}  // namespace shell::plugins
