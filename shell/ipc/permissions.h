// The permission check for shell and plugin commands: which
// "plugin:<plugin>|<command>" keys a window may call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct PermissionEntry {
  std::string key;             // "plugin:sql|load"
  std::string window_pattern;  // "main"
};

class PermissionTable {
 public:
  explicit PermissionTable(std::vector<PermissionEntry> allowed = {}) : allowed_(std::move(allowed)) {}

  // True when some entry allows `key` for the window labelled `window`.
  bool allows(std::string_view key, std::string_view window) const;

  const std::vector<PermissionEntry>& allowed() const { return allowed_; }

 private:
  std::vector<PermissionEntry> allowed_;
};

// Window patterns: "*" matches any run of characters, everything else itself.
bool window_pattern_matches(std::string_view pattern, std::string_view label);

}  // namespace shell
