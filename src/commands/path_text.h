// Paths as reply text: file names are bytes, replies are UTF-8.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vellarion_lib::commands {

// `bytes` with each ill-formed UTF-8 sequence replaced by U+FFFD (one per
// maximal ill-formed subpart, as the Unicode standard recommends).
std::string lossy_utf8(std::string_view bytes);

inline std::string path_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace vellarion_lib::commands
