// Which URLs the opener may hand to the default application: patterns such
// as "https://*" ("*" any run of characters). The scheme is compared without
// regard to case, as URL schemes are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace shell {

// The URL to open (its scheme in lower case) when it matches one of
// `patterns`; else fails with "Not allowed to open url <url>". A URL holding
// control characters or spaces is refused whatever the patterns say.
Result<std::string> url_in_scope(const std::vector<std::string>& patterns, std::string_view url);

}  // namespace shell
