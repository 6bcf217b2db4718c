// The application's compiled-in configuration: identity, the one window, the
// asset scope, plugin settings and the permission table.
#pragma once

#include <string_view>

#include "core/context.h"
#include "schemes/asset_table.h"

namespace vellarion_config {

inline constexpr std::string_view PRODUCT_NAME = "Vellarion";

// The running version, "0.1.3". Defined in its own file so that a test build
// can link an executable of another version from the same objects.
std::string_view app_version();

// Builds the application context around the embedded interface files. Reads
// nothing at run time: every value is a constant of the build.
shell::AppContext generate_context(const shell::AssetTable& assets);

}  // namespace vellarion_config
