// Turns a request target into the file path it names: the whole target after
// its leading "/" is one percent-encoded component, slashes included.
#pragma once

#include <string>
#include <string_view>

namespace vellarion_lib::media_server {

// Drops one leading "/", decodes each "%" with two hex digits (a stray "%"
// stays, "+" stays, "?" and what follows stay) and repairs the bytes into
// UTF-8, each invalid sequence becoming U+FFFD.
std::string decode_request_path(std::string_view target);

}  // namespace vellarion_lib::media_server
