// Puts an image file on the system clipboard as an image.
#pragma once

#include <string>

#include "core/result.h"

namespace vellarion_lib::commands {

shell::Status copy_image_to_clipboard(const std::string& file_path);

}  // namespace vellarion_lib::commands
