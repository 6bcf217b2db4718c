/*
 * Decides whether a path requested through the asset scheme lies inside the allowed patterns.
 * resolve canonicalises the request, splits it into components, expands a leading "$DOCUMENT" in
 * each pattern to the canonical Documents folder, and returns the canonical path as soon as one
 * pattern fits.
 */
#include "asset_scope.h"

#include <system_error>

#include "text_encoding.h"

namespace shell {

namespace {

using Components = std::vector<std::string>;

Components components_of(const std::filesystem::path& p) {
  Components out;
  for (const auto& part : p) {
    std::string s = part.string();
    if (s.empty()) continue;
    out.push_back(std::move(s));
  }
  return out;
}

bool matches(std::span<const std::string> pattern, std::span<const std::string> path) {
  if (pattern.empty()) return path.empty();
  if (pattern.front() == "**") {
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (matches(pattern.subspan(1), path.subspan(skip))) return true;
    }
    return false;
  }
  if (path.empty()) return false;
  if (pattern.front() != "*" && pattern.front() != path.front()) return false;
  return matches(pattern.subspan(1), path.subspan(1));
}

}  // namespace

std::string asset_url_path(std::string_view uri_path) {
  if (!uri_path.empty() && uri_path.front() == '/') uri_path.remove_prefix(1);
  return percent_decode(uri_path);
}

std::optional<std::filesystem::path> AssetScope::resolve(const std::string& requested,
                                                         const std::optional<std::filesystem::path>& documents) const {
  // Only absolute requests without an embedded NUL go on; canonical then also fails for a path
  // that does not exist.
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(requested, ec);
  if (ec) return std::nullopt;
  Components path = components_of(canonical);

  std::optional<std::filesystem::path> document_base;
  if (documents) {
    auto resolved = std::filesystem::canonical(*documents, ec);
    if (!ec) document_base = resolved;
  }
  constexpr std::string_view DOCUMENT = "$DOCUMENT";
  for (const std::string& pattern : patterns_) {
    std::string expanded = pattern;
    if (expanded.rfind(DOCUMENT, 0) == 0) {
      // Without a resolvable Documents folder, the "$DOCUMENT" patterns are skipped rather than
      // matched against their bare suffix.
      if (!document_base) continue;
      expanded = document_base->string() + expanded.substr(DOCUMENT.size());
    }
    Components compiled = components_of(std::filesystem::path(expanded));
    if (matches(compiled, path)) return canonical;
  }
  return std::nullopt;
}

}  // namespace shell
