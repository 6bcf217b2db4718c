// The one wildcard rule shared by window patterns, path components and URL
// patterns: "*" matches any run of characters, every other character itself.
#pragma once

#include <string_view>

namespace shell {

bool wildcard_matches(std::string_view pattern, std::string_view text);

}  // namespace shell
