// Opening a file whose path was checked, so that what is opened is what was
// checked. The checks (the media server's, the asset scheme's, the file
// plugin's) look at a path's canonical form, links followed. Opening that
// text by name afterwards would follow whatever stands there by then: a
// folder swapped for a link to elsewhere between the check and the open
// would hand out a file from outside what was allowed. So the canonical path
// is opened without following any link on the way; it reaches the file at
// exactly the checked path, or fails.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "core/unique_fd.h"

namespace shell {

// How a path is walked: by the kernel in one call (openat2 with
// RESOLVE_NO_SYMLINKS) where it offers that, else one component at a time
// with O_NOFOLLOW, which any kernel does. Tests ask for the second so that it
// is covered where the first is available.
enum class PathWalk { kernel_if_available, by_component };

// Opens `canonical` (absolute, free of ".", ".." and empty components, as a
// canonical path is) with `flags` plus O_CLOEXEC and O_NOFOLLOW, following no
// link in its folders nor in its last component. An invalid descriptor with
// errno set otherwise: ELOOP or ENOTDIR when a component is a link now,
// ENOENT when one is gone, EINVAL for a path that is not canonical in form,
// or the open's own error.
UniqueFd open_without_links(const std::filesystem::path& canonical, int flags,
                            PathWalk walk = PathWalk::kernel_if_available);

struct CheckedOpen {
  std::optional<std::filesystem::path> path;  // the canonical path the check allowed, when it did
  UniqueFd file;                              // valid when that path was opened
  int error = 0;                              // errno of the open otherwise
};

// True for the errors of open_without_links that say the path is no longer
// as it was when checked: a component became a link or went away.
bool changed_since_check(int error);

// `check` maps the request to the canonical path it allows, or to nothing to
// refuse it; the allowed path is then opened without links. When the open
// finds the path changed since the check, the request is checked again (the
// check follows the new links and decides on them), three times in all;
// after that the last failure stands.
CheckedOpen open_checked(const std::function<std::optional<std::filesystem::path>()>& check, int flags,
                         PathWalk walk = PathWalk::kernel_if_available);

}  // namespace shell
