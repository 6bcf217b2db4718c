/*
 * A call is allowed when an entry's key equals it exactly and that entry's window pattern
 * wildcard-matches the calling window's label; an empty table allows nothing.
 */
#include "ipc/permissions.h"

#include "core/wildcard.h"

namespace shell {

bool window_pattern_matches(std::string_view pattern, std::string_view label) {
  return wildcard_matches(pattern, label);
}

bool PermissionTable::allows(std::string_view key, std::string_view window) const {
  for (const PermissionEntry& entry : allowed_) {
    if (entry.key == key && window_pattern_matches(entry.window_pattern, window)) return true;
  }
  return false;
}

}  // namespace shell
