// The version of "the next release" that the end-to-end update tests install:
// linked ahead of the library's own definition, it makes an executable of the
// same build that reports 0.1.4.
#include "app_config.h"

namespace vellarion_config {

std::string_view app_version() { return "0.1.4"; }

}  // namespace vellarion_config
