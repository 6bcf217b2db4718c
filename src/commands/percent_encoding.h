// Percent-encoding of values placed into Replicate request URLs.
#pragma once

#include <string>
#include <string_view>

namespace vellarion_lib::commands {

// One path segment: every byte but ASCII letters, digits and "-._~" becomes
// "%XX" (upper-case hex), so "/", "?" and "#" stay inside the segment. A
// segment of only "." or ".." has its dots encoded too: left bare, the HTTP
// client would fold it away as a dot segment and the request would go to
// another path.
std::string encode_path_segment(std::string_view value);

// A query value with only ASCII letters and digits kept; a blank is "%20".
std::string encode_query_value(std::string_view value);

}  // namespace vellarion_lib::commands
