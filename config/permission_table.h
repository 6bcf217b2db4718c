// Which shell and plugin commands the interface may call, and the scopes of
// the file and URL-opener plugins.
#pragma once

#include <string>
#include <vector>

#include "ipc/permissions.h"

namespace vellarion_config {

// Every allowed "plugin:<plugin>|<command>" key, each for the window "main".
shell::PermissionTable permission_table();

// Path patterns the file plugin may read and write ("$DOCUMENT" = the
// user's Documents folder).
std::vector<std::string> file_scope();

// URL patterns the opener may open.
std::vector<std::string> url_scope();

}  // namespace vellarion_config
