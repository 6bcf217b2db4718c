// The Content-Type the server gives a file, by its extension.
#pragma once

#include <filesystem>
#include <string_view>

namespace vellarion_lib::media_server {

// The extension of the path's last component (after its last "."), lower-cased
// and looked up in the server's table; "application/octet-stream" otherwise.
std::string_view media_type_for(const std::filesystem::path& path);

}  // namespace vellarion_lib::media_server
