// The user's folders as the XDG conventions name them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace shell::folders {

// $HOME, else the password database's home folder.
std::optional<std::filesystem::path> home_dir();

// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else $HOME/Documents. Looked up anew on every
// call; nothing is created.
std::optional<std::filesystem::path> documents_dir();

// $XDG_CONFIG_HOME/<identifier>, else ~/.config/<identifier> (and the same
// for the data and cache folders).
std::optional<std::filesystem::path> config_dir(const std::string& identifier);
std::optional<std::filesystem::path> data_dir(const std::string& identifier);
std::optional<std::filesystem::path> cache_dir(const std::string& identifier);

}  // namespace shell::folders
