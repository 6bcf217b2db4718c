// A small HTTP/1.1 server on the IPv4 loopback interface: keep-alive, replies
// framed by Content-Length, file bodies sent from disk in chunks. Each
// connection is served on a thread of its own (up to a cap), so an idle or
// slow client never holds up the others.
#pragma once

#include <cstdint>
#include <functional>

#include "core/result.h"
#include "media_server/http_message.h"
#include "media_server/unique_fd.h"

namespace vellarion_lib::media_server {

// Called for every request, possibly on several connection threads at once.
using RequestHandler = std::function<Reply(const Request&)>;

class HttpServer {
 public:
  // Listens on 127.0.0.1 at a port the system chooses.
  static shell::Result<HttpServer> bind_loopback();

  std::uint16_t port() const { return port_; }

  // Starts accepting on a detached thread that owns the server from then on;
  // fails when the thread cannot be started.
  shell::Status serve_detached(RequestHandler handler) &&;

 private:
  HttpServer(UniqueFd listener, std::uint16_t port) : listener_(std::move(listener)), port_(port) {}

  UniqueFd listener_;
  std::uint16_t port_ = 0;
};

}  // namespace vellarion_lib::media_server
