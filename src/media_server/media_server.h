// The loopback HTTP server that serves files under the Documents folder to the
// interface's video and audio players, whole or by one byte range.
#pragma once

#include <cstdint>

#include "media_server/port_cell.h"

namespace vellarion_lib::media_server {

// The process's one port cell; written by start-up, read by the port query.
extern PortCell SERVER_PORT;

// Binds 127.0.0.1:0, writes "[media-server] listening on http://127.0.0.1:<port>"
// to standard error, starts serving on a thread of its own and returns the port.
// Ends the process with status 101 when it cannot start.
std::uint16_t start();

}  // namespace vellarion_lib::media_server
