// The release archive: a gzip-compressed tar that holds exactly one regular
// file, named `vellarion` (no folder), the new executable. Anything else in
// it (another entry, a folder, a link, a path) makes it unusable.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace shell {

inline constexpr std::string_view UPDATE_ARCHIVE_ENTRY = "vellarion";
// Far above any real build of the program; a bound on what an archive may unpack to.
inline constexpr std::uint64_t kMaxUpdateExecutableSize = 1024ull * 1024 * 1024;

// Writes the bytes of the archive's one file to the open file `out_fd`.
// On failure `out_fd` may hold part of it.
Status extract_update_executable(const std::filesystem::path& archive, int out_fd,
                                 std::uint64_t max_size = kMaxUpdateExecutableSize);

}  // namespace shell
