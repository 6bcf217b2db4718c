// Answers one request for a media file: which file, which bytes, which status.
#pragma once

#include <cstdint>

#include "media_server/http_message.h"

namespace vellarion_lib::media_server {

// Serves the file that the target names, when it lies under the Documents
// folder (links followed), whole (200) or one byte range (206), granting reading
// to the interface's origin only; 404 or 500 with a plain-text body
// otherwise. Requests whose Host is not exactly "127.0.0.1:<server_port>" are
// answered 404, so that a page from another origin cannot reach the server
// through a name that resolves to loopback.
Reply handle_request(const Request& request, std::uint16_t server_port);

}  // namespace vellarion_lib::media_server
