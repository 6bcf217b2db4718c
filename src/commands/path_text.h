// Paths as reply text: file names are bytes, replies are UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "core/text_encoding.h"

namespace vellarion_lib::commands {

inline std::string path_text(const std::filesystem::path& path) { return shell::lossy_utf8(path.native()); }

}  // namespace vellarion_lib::commands
