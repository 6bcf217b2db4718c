// The shell as start-up configures it: its plugins, in their order, and the
// command dispatcher as the invoke handler. Nothing else is set in code; the
// window and the rest come from the application context.
#pragma once

#include "core/app.h"

namespace vellarion_lib {

shell::AppBuilder configured_shell();

}  // namespace vellarion_lib
