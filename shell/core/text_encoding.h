// Bytes from URLs and file names made into text.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Each "%" followed by two hex digits (either case) becomes that byte; a
// broken escape ("%", "%4", "%zz") stays as written, and so does "+".
std::string percent_decode(std::string_view text);

// `bytes` as UTF-8, each maximal ill-formed subpart replaced by one U+FFFD
// (the replacement the Unicode standard recommends).
std::string lossy_utf8(std::string_view bytes);

}  // namespace shell
