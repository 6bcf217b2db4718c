/*
 * Supplies the running version string as a constant of the build.
 */
#include "app_config.h"

namespace vellarion_config {

std::string_view app_version() { return "0.1.3"; }

}  // namespace vellarion_config
