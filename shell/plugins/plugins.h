// The shell's plugins, registered by start-up in a fixed order: updater,
// opener, dialog, file system, process, SQL, credentials. Each answers its own
// "plugin:<name>|<command>" calls once they pass the permission check.
#pragma once

#include <string>
#include <vector>

#include "core/plugin.h"

namespace shell::plugins {

enum class LinkInterception { Off, On };

struct SqlMigration {
  std::string database_url;
  std::string sql;
};

Plugin updater();
Plugin opener(LinkInterception links);
Plugin dialog();
Plugin fs();
Plugin process();
Plugin sql(std::vector<SqlMigration> migrations);
// The API keys in the operating system's credential store.
Plugin credentials();

}  // namespace shell::plugins
