// Small pieces the plugins share.
#pragma once

#include <string>

#include "core/plugin.h"

namespace shell::plugins {

// A plugin whose commands are not built yet: every call to it ends in
// "Command <key> not found".
inline Plugin without_commands(std::string name) {
  return Plugin{std::move(name), [](std::string_view, Invocation&) { return false; }};
}

}  // namespace shell::plugins
