// The core app and window parts' commands the interface may use: the
// version and the window's title. The shell registers both itself; everything
// that changes a window is refused by the permission tables before it gets
// here.
#pragma once

#include <string>

#include "core/plugin.h"

namespace shell::plugins {

// "version": the application's version as a JSON string.
Plugin app(std::string version);
// "title": the title of the window "main".
Plugin window();

}  // namespace shell::plugins
