// Keeps served paths inside one folder, however the request spells them.
#pragma once

#include <filesystem>
#include <optional>

namespace vellarion_lib::media_server {

// The canonical form of `candidate` (symbolic links followed, "." and ".."
// gone) when `candidate` is absolute, it and `base` exist, and it is `base`
// or lies below it, compared component by component; nothing otherwise.
std::optional<std::filesystem::path> resolve_within(const std::filesystem::path& candidate,
                                                    const std::filesystem::path& base);

}  // namespace vellarion_lib::media_server
