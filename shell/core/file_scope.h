// Which local files the file plugin may touch: path patterns such as
// "$DOCUMENT/**", matched component by component against the path as it
// will be opened ("**" any number of folders, "*" any run of characters
// within one name). `$DOCUMENT` stands for the user's Documents folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_open.h"
#include "core/result.h"

namespace shell {

// The error of a path outside the scope: "forbidden path: <requested>".
std::string forbidden_path_error(std::string_view requested);

// True when the path's components match the pattern's. With
// `literal_leading_dot`, "*" and "**" never match a name that begins with a dot.
bool path_components_match(std::span<const std::string> pattern, std::span<const std::string> path,
                           bool literal_leading_dot);

// The non-empty components of a path, root included ("/" first).
std::vector<std::string> path_components(const std::filesystem::path& path);

// True when `path` (components of a resolved absolute path) matches one scope
// pattern. A leading "$DOCUMENT" stands for the Documents folder, compared
// literally; a pattern that needs it matches nothing when there is none.
bool scope_pattern_matches(const std::string& pattern, std::span<const std::string> path,
                           const std::optional<std::filesystem::path>& documents, bool literal_leading_dot);

class FileScope {
 public:
  FileScope(std::vector<std::string> allowed, bool literal_leading_dot)
      : allowed_(std::move(allowed)), literal_leading_dot_(literal_leading_dot) {}

  // The path to open for `requested`: absolute, "." and ".." removed, links
  // followed as far as the path exists, and inside the scope. Anything else
  // fails with "forbidden path: <requested>". The caller opens the returned
  // path, so what was checked is what is read.
  Result<std::filesystem::path> resolve(std::string_view requested,
                                        const std::optional<std::filesystem::path>& documents) const;

  // Opens with `flags` the path that `resolve` gives for `requested`, that
  // very path, without following links: a folder swapped for a link after
  // the check cannot lead the open out of the scope. No path in the result
  // when the scope refuses it.
  CheckedOpen open(std::string_view requested, const std::optional<std::filesystem::path>& documents, int flags) const;

 private:
  std::vector<std::string> allowed_;
  bool literal_leading_dot_;
};

}  // namespace shell
