// Random (version 4) UUIDs.
#pragma once

#include <string>

#include "core/result.h"

namespace vellarion_lib::commands {

// "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" in lower case, y being 8, 9, a or b.
// Fails only when the system's random source does.
shell::Result<std::string> random_uuid_v4();

}  // namespace vellarion_lib::commands
