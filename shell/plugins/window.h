// The core window part's one command the interface may use: "title". The
// shell registers it itself; everything that changes a window is refused by
// the permission tables before it gets here.
#pragma once

#include "plugin.h"

namespace shell::plugins {

Plugin window();

}  // namespace shell::plugins
