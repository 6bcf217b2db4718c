/*
 * Finds the user's home, documents, config, data and cache folders from environment variables, the
 * password database and the XDG user-dirs file, without creating any of them. An environment value
 * counts only when it is absolute; otherwise each XDG base falls back to a fixed folder under the
 * home. The documents folder comes from user-dirs.dirs under the config base. It falls back to
 * Documents under the home when that entry is missing, malformed or disabled.
 */
#include "core/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace shell::folders {

namespace {

// Unset, empty and relative values all yield nullopt, so the caller falls back instead of using
// them.
std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

// Without an absolute variable and without a home there is no base at all.
std::optional<std::filesystem::path> xdg_base(const char* variable, const char* fallback) {
  if (auto dir = absolute_env(variable)) return dir;
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/Some Folder" from user-dirs.dirs. Only the
// two forms the format allows: "$HOME/..." and an absolute path.
std::optional<std::filesystem::path> documents_from_user_dirs(const std::filesystem::path& home) {
  auto config = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  // A missing file leaves the stream failed, so the loop never runs and nullopt is returned.
  std::ifstream in(*config / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    std::string_view rest(line);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    if (rest.substr(0, key.size()) != key) continue;
    rest.remove_prefix(key.size());
    // The first XDG_DOCUMENTS_DIR line decides: a malformed one returns nullopt rather than trying
    // a later line.
    if (rest.size() < 2 || rest.front() != '"') return std::nullopt;
    auto close = rest.find('"', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string value(rest.substr(1, close - 1));
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // A backslash drops itself and keeps the next character; a trailing backslash is kept as is.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped += value[i];
    }
    if (unescaped.rfind("$HOME", 0) == 0) {
      std::string tail = unescaped.substr(5);
      if (tail.empty() || tail == "/") return std::nullopt;  // $HOME itself means "disabled"
      // Values such as $HOMEx are rejected; "$HOME/My Docs" becomes <home>/My Docs.
      if (tail.front() != '/') return std::nullopt;
      return home / tail.substr(1);
    }
    if (!unescaped.empty() && unescaped.front() == '/') return std::filesystem::path(unescaped);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> home_dir() {
  // HOME wins whenever it is absolute; the password entry is read only as a fallback.
  if (auto home = absolute_env("HOME")) return home;
  // getpwuid_r: this runs on command and server threads at the same time.
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> documents_dir() {
  auto home = home_dir();
  if (!home) return std::nullopt;
  // A disabled or malformed entry also lands on <home>/Documents.
  if (auto dir = documents_from_user_dirs(*home)) return dir;
  return *home / "Documents";
}

std::optional<std::filesystem::path> config_dir(const std::string& identifier) {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<std::filesystem::path> data_dir(const std::string& identifier) {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / identifier;
}

std::optional<std::filesystem::path> cache_dir(const std::string& identifier) {
  auto base = xdg_base("XDG_CACHE_HOME", ".cache");
  if (!base) return std::nullopt;
  return *base / identifier;
}

}  // namespace shell::folders
