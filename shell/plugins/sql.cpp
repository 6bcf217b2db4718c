/*
 * Registers the SQL plugin with no commands and ignores the migrations passed in.
 */
#include "plugins/plugin_support.h"
#include "plugins/plugins.h"

namespace shell::plugins {

Plugin sql(std::vector<SqlMigration>) { return without_commands("sql"); }

}  // namespace shell::plugins
