/*
 * Starts the media file server by binding a loopback HttpServer and logging its port to standard
 * error. The server is then handed to a detached serving thread whose handler passes each request
 * to handle_request along with that port. If either step fails, the process ends with status 101.
 */
#include "media_server/media_server.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "media_server/http_server.h"
#include "media_server/request_handler.h"

namespace vellarion_lib::media_server {

PortCell SERVER_PORT;

namespace {

[[noreturn]] void stop_start_up(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  // Flushes before exiting so the message reaches standard error.
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

std::uint16_t start() {
  auto server = HttpServer::bind_loopback();
  if (!server) stop_start_up("Failed to start media file server: " + server.error());
  std::uint16_t port = server->port();
  std::fprintf(stderr, "[media-server] listening on http://127.0.0.1:%u\n", static_cast<unsigned>(port));
  std::fflush(stderr);
  auto serving =
      std::move(*server).serve_detached([port](const Request& request) { return handle_request(request, port); });
  if (!serving) stop_start_up("failed to spawn thread: " + serving.error());
  return port;
}

}  // namespace vellarion_lib::media_server
