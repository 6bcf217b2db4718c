// The standard reason phrases of HTTP status codes, for the client's error
// texts, the media server's replies and the shell's scheme replies alike.
#pragma once

#include <string>
#include <string_view>

namespace shell::http {

// "Not Found" for 404; empty for a code that has no standard phrase.
std::string_view reason_phrase(long status);

// "404 Not Found", "201 Created": the code and its phrase; a code without a
// phrase stands alone ("299").
std::string status_line(long status);

}  // namespace shell::http
