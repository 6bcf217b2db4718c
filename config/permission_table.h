// Which shell and plugin commands the interface may call.
#pragma once

#include "permissions.h"

namespace vellarion_config {

shell::PermissionTable permission_table();

}  // namespace vellarion_config
