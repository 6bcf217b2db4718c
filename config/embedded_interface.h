// The interface's files as built into the executable (generated at build time).
#pragma once

#include "schemes/asset_table.h"

namespace vellarion_config {

const shell::AssetTable& embedded_interface();

}  // namespace vellarion_config
