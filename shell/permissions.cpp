/*
 * Grants a key to a window when an entry with that key has a pattern matching the window's label;
 * '*' matches any run of characters.
 */
#include "permissions.h"

namespace shell {

bool window_pattern_matches(std::string_view pattern, std::string_view label) {
  if (pattern.empty()) return label.empty();
  if (pattern.front() == '*') {
    // Tries every rest of the label, the empty rest included, so "*" matches "" and "m*n" matches
    // "main".
    for (std::size_t skip = 0; skip <= label.size(); ++skip) {
      if (window_pattern_matches(pattern.substr(1), label.substr(skip))) return true;
    }
    return false;
  }
  return !label.empty() && pattern.front() == label.front() &&
         window_pattern_matches(pattern.substr(1), label.substr(1));
}

bool PermissionTable::allows(std::string_view key, std::string_view window) const {
  for (const PermissionEntry& entry : allowed_) {
    if (entry.key == key && window_pattern_matches(entry.window_pattern, window)) return true;
  }
  return false;
}

}  // namespace shell
