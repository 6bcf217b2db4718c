// The shell's plugins, registered by start-up in a fixed order: updater,
// opener, dialog, file system, process, SQL, credentials. Each answers its own
// "plugin:<name>|<command>" calls once they pass the permission check.
#pragma once

#include "core/plugin.h"

namespace shell::plugins {

Plugin updater();
// Link interception is always on; it lives in the window's navigation policy.
Plugin opener();
Plugin dialog();
Plugin fs();
Plugin process();
// No schema migrations of its own: the interface creates its tables.
Plugin sql();
// The API keys in the operating system's credential store.
Plugin credentials();

}  // namespace shell::plugins
