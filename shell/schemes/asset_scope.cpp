#include "schemes/asset_scope.h"

#include <system_error>

#include "core/file_scope.h"
#include "core/text_encoding.h"

namespace shell {

std::string asset_url_path(std::string_view uri_path) {
  if (!uri_path.empty() && uri_path.front() == '/') uri_path.remove_prefix(1);
  return percent_decode(uri_path);
}

std::optional<std::filesystem::path> AssetScope::resolve(const std::string& requested,
                                                         const std::optional<std::filesystem::path>& documents) const {
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(requested, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> path = path_components(canonical);
  for (const std::string& pattern : patterns_) {
    if (scope_pattern_matches(pattern, path, documents, /*literal_leading_dot=*/false)) return canonical;
  }
  return std::nullopt;
}

}  // namespace shell
