/*
 * Builds the "app" plugin: only "version" is answered, with the given version placed between
 * quotes as a JSON string; any other command returns false.
 */
#include <string>

#include "plugins/app_window/app_window.h"

namespace shell::plugins {

Plugin app(std::string version) {
  return Plugin{"app", [version = std::move(version)](std::string_view command, Invocation& invocation) {
                  if (command != "version") return false;
                  invocation.resolver.resolve_json("\"" + version + "\"");
                  return true;
                }};
}

}  // namespace shell::plugins
