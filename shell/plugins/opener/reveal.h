// Showing a file in the desktop's file manager: through the
// org.freedesktop.FileManager1 D-Bus interface (ShowItems, which selects the
// file in its folder), else by opening its folder with the default
// application. Only files within the file scope.
#pragma once

#include <filesystem>
#include <string>

#include "core/invocation.h"

namespace shell::plugins {

inline constexpr const char* FILE_MANAGER_NAME = "org.freedesktop.FileManager1";
inline constexpr const char* FILE_MANAGER_PATH = "/org/freedesktop/FileManager1";

// "file:///a/b%20c" for an absolute path.
std::string file_uri(const std::filesystem::path& path);

// Main thread. Reveals `path` (already checked against the scope and
// existing) and answers `resolver` with null once the file manager or the
// default application took it, else with "Failed to reveal <shown>: <reason>".
void reveal_in_file_manager(const std::filesystem::path& path, const std::string& shown, Resolver resolver);

}  // namespace shell::plugins
