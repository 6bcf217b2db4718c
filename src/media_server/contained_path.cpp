/*
 * Accepts a path only when its canonical form lies at or below the canonical form of a base
 * folder.
 */
#include "media_server/contained_path.h"

#include <algorithm>
#include <system_error>

namespace vellarion_lib::media_server {

std::optional<std::filesystem::path> resolve_within(const std::filesystem::path& candidate,
                                                    const std::filesystem::path& base) {
  // Relative candidates are refused, since canonical would resolve them against the current
  // directory.
  if (!candidate.is_absolute()) return std::nullopt;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(candidate, error);
  if (error) return std::nullopt;
  std::filesystem::path resolved_base = std::filesystem::canonical(base, error);
  if (error) return std::nullopt;
  // "/a/bc" is not below "/a/b", though the text starts the same.
  auto [base_left, path_left] =
      std::mismatch(resolved_base.begin(), resolved_base.end(), resolved.begin(), resolved.end());
  // Reaching the end of the base means every base component matched, so "/a/b/c" passes for base
  // "/a/b", and so does "/a/b" itself.
  if (base_left != resolved_base.end()) return std::nullopt;
  return resolved;
}

}  // namespace vellarion_lib::media_server
