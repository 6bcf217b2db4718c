#include "plugins/plugins.h"

namespace shell::plugins {

namespace {

// A plugin whose commands are not built yet: every call to it ends in
// "Command <key> not found".
Plugin without_commands(std::string name) {
  return Plugin{std::move(name), [](std::string_view, Invocation&) { return false; }};
}

}  // namespace

Plugin updater() { return without_commands("updater"); }

// Link interception itself lives in the window's navigation policy: a link
// leaving the app's origin opens in the default application.
Plugin opener(LinkInterception) { return without_commands("opener"); }

Plugin dialog() { return without_commands("dialog"); }
Plugin fs() { return without_commands("fs"); }
Plugin process() { return without_commands("process"); }
Plugin sql(std::vector<SqlMigration>) { return without_commands("sql"); }

}  // namespace shell::plugins
