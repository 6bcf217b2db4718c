// A small HTTP/1.1 server on the IPv4 loopback interface: keep-alive, replies
// framed by Content-Length, file bodies sent from disk as the client takes
// them. One thread serves every connection from a readiness loop (epoll,
// non-blocking sockets), so a client that stops reading or sends slowly only
// ever waits for itself: each connection has its own deadlines, and no reply
// waits behind another's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "core/result.h"
#include "media_server/http_message.h"

namespace vellarion_lib::media_server {

// Called for every request, one at a time, on the serving thread.
using RequestHandler = std::function<Reply(const Request&)>;

struct ServerLimits {
  // Open connections at most; a new one beyond that closes the connection
  // that has gone longest without progress.
  int max_connections = 128;
  // How long the server waits for a request, its head and body, counted
  // from when it began to wait (an idle keep-alive connection included).
  std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
  // How long a reply may go without the client taking a byte of it.
  std::chrono::milliseconds stalled_reply_timeout = std::chrono::seconds(60);
  // After a reply that ends the connection, how long the client's further
  // input is read and dropped so that the reply is not lost to a reset.
  std::chrono::milliseconds closing_drain_time = std::chrono::seconds(2);
};

class HttpServer {
 public:
  // Listens on 127.0.0.1 at a port the system chooses, with the readiness
  // loop's epoll instance made ready.
  static shell::Result<HttpServer> bind_loopback();

  std::uint16_t port() const { return port_; }

  // Starts serving on a detached thread that owns the server from then on;
  // fails when the thread cannot be started.
  shell::Status serve_detached(RequestHandler handler, ServerLimits limits = {}) &&;

 private:
  HttpServer(UniqueFd listener, UniqueFd epoll, std::uint16_t port)
      : listener_(std::move(listener)), epoll_(std::move(epoll)), port_(port) {}

  UniqueFd listener_;
  UniqueFd epoll_;
  std::uint16_t port_ = 0;
};

}  // namespace vellarion_lib::media_server
