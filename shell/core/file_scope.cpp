/*
 * Decides whether a requested absolute path lies inside the file plugin's scope, and opens it
 * through a checked open. resolve normalises the request lexically, follows existing links with
 * weakly_canonical, splits the result into components and tries each allowed pattern.
 * scope_pattern_matches replaces a leading $DOCUMENT with the resolved Documents folder's
 * components, compared verbatim. It hands the rest of the pattern to path_components_match, which
 * walks pattern and path one component at a time, letting "**" absorb any number of components.
 * open gives resolve to open_checked as its check, so a retried open resolves afresh.
 */
#include "core/file_scope.h"

#include <algorithm>
#include <system_error>

#include "core/wildcard.h"

namespace shell {

namespace {

constexpr std::string_view DOCUMENT = "$DOCUMENT";

bool hidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

bool component_matches(const std::string& pattern, const std::string& name, bool literal_leading_dot) {
  // With the option on, a name starting with a dot can match only a pattern that itself starts
  // with a dot, so "*" never reaches ".secret".
  if (literal_leading_dot && hidden(name) && !hidden(pattern)) return false;
  return wildcard_matches(pattern, name);
}

// Links followed wherever the path exists; the part that does not exist yet
// stays as written (already free of "." and "..").
std::optional<std::filesystem::path> resolved(const std::filesystem::path& path) {
  std::error_code ec;
  // weakly_canonical also makes the path absolute and drops "." and ".."; any filesystem error
  // refuses the path.
  std::filesystem::path out = std::filesystem::weakly_canonical(path, ec);
  if (ec) return std::nullopt;
  return out;
}

}  // namespace

std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> out;
  for (const auto& part : path) {
    std::string s = part.string();
    if (!s.empty()) out.push_back(std::move(s));
  }
  return out;
}

bool path_components_match(std::span<const std::string> pattern, std::span<const std::string> path,
                           bool literal_leading_dot) {
  if (pattern.empty()) return path.empty();
  if (pattern.front() == "**") {
    // Tries "**" as zero, one, two or more components: for the path [a, b], skip runs from 0 to 2,
    // matching the remaining pattern against [a, b], [b] and [].
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (path_components_match(pattern.subspan(1), path.subspan(skip), literal_leading_dot)) return true;
      if (skip < path.size() && literal_leading_dot && hidden(path[skip])) return false;
    }
    return false;
  }
  if (path.empty() || !component_matches(pattern.front(), path.front(), literal_leading_dot)) return false;
  return path_components_match(pattern.subspan(1), path.subspan(1), literal_leading_dot);
}

bool scope_pattern_matches(const std::string& pattern, std::span<const std::string> path,
                           const std::optional<std::filesystem::path>& documents, bool literal_leading_dot) {
  if (pattern.rfind(DOCUMENT, 0) != 0) {
    return path_components_match(path_components(pattern), path, literal_leading_dot);
  }
  if (!documents) return false;
  // The Documents folder may itself be a link: compare against where it leads.
  // Its name is taken as written, never as a pattern.
  auto base = resolved(*documents);
  if (!base) return false;
  std::vector<std::string> prefix = path_components(*base);
  // The path must begin with every component of the resolved Documents folder. Comparing whole
  // components keeps a sibling such as DocumentsX from matching Documents.
  if (path.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), path.begin())) return false;
  std::vector<std::string> rest = path_components(pattern.substr(DOCUMENT.size()));
  if (!rest.empty() && rest.front() == "/") rest.erase(rest.begin());
  return path_components_match(rest, path.subspan(prefix.size()), literal_leading_dot);
}

std::string forbidden_path_error(std::string_view requested) { return "forbidden path: " + std::string(requested); }

Result<std::filesystem::path> FileScope::resolve(std::string_view requested,
                                                 const std::optional<std::filesystem::path>& documents) const {
  auto forbidden = [&] { return error(forbidden_path_error(requested)); };
  // Only absolute requests are accepted. An embedded NUL is refused because the system would read
  // the name only up to it.
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string_view::npos) {
    return forbidden();
  }
  // lexically_normal removes ".." as written before any link is followed, so
  // d/desktop-folder/../.secret becomes d/.secret.
  auto target = resolved(std::filesystem::path(requested).lexically_normal());
  if (!target) return forbidden();
  std::vector<std::string> path = path_components(*target);
  for (const std::string& pattern : allowed_) {
    // Returns the resolved path rather than the request, so the caller opens exactly what was
    // checked.
    if (scope_pattern_matches(pattern, path, documents, literal_leading_dot_)) return *target;
  }
  return forbidden();
}

CheckedOpen FileScope::open(std::string_view requested, const std::optional<std::filesystem::path>& documents,
                            int flags) const {
  return open_checked(
      [&]() -> std::optional<std::filesystem::path> {
        auto target = resolve(requested, documents);
        if (!target) return std::nullopt;
        return std::move(target).value();
      },
      flags);
}

}  // namespace shell
