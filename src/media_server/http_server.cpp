#include "media_server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "media_server/http_request_parser.h"
#include "net/http_status.h"

namespace vellarion_lib::media_server {

namespace {

using Clock = std::chrono::steady_clock;

// Browsers open a handful of connections per origin; the cap only stops a
// runaway client from exhausting threads. Beyond it, new connections wait in
// the listen backlog until an older one ends.
constexpr int kMaxConnections = 64;
// How long a connection may sit without delivering a complete request head.
constexpr auto kIdleTimeout = std::chrono::seconds(30);
// How long one send may stall because the client stopped reading.
constexpr int kSendTimeoutSeconds = 60;
constexpr std::size_t kSendChunk = 1024 * 1024;
constexpr std::size_t kMaxDrainBytes = 256 * 1024;

std::string system_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

struct ConnectionSlots {
  std::mutex mutex;
  std::condition_variable freed;
  int active = 0;

  void acquire() {
    std::unique_lock lock(mutex);
    freed.wait(lock, [&] { return active < kMaxConnections; });
    ++active;
  }
  void release() {
    {
      std::lock_guard lock(mutex);
      --active;
    }
    freed.notify_one();
  }
};

bool send_all(int socket, std::string_view data, int flags) {
  while (!data.empty()) {
    ssize_t sent = ::send(socket, data.data(), data.size(), flags | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Copies through user space where sendfile cannot be used.
bool send_file_copying(int socket, int file, off_t offset, std::uint64_t remaining) {
  std::vector<char> chunk(256 * 1024);
  while (remaining > 0) {
    std::size_t want = remaining < chunk.size() ? static_cast<std::size_t>(remaining) : chunk.size();
    ssize_t got = ::pread(file, chunk.data(), want, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // read error, or the file became shorter
    if (!send_all(socket, std::string_view(chunk.data(), static_cast<std::size_t>(got)), 0)) return false;
    offset += got;
    remaining -= static_cast<std::uint64_t>(got);
  }
  return true;
}

bool send_file(int socket, const FileBody& body) {
  auto offset = static_cast<off_t>(body.offset);
  std::uint64_t remaining = body.length;
  while (remaining > 0) {
    std::size_t want = remaining < kSendChunk ? static_cast<std::size_t>(remaining) : kSendChunk;
    ssize_t sent = ::sendfile(socket, body.file.get(), &offset, want);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EINVAL || errno == ENOSYS) return send_file_copying(socket, body.file.get(), offset, remaining);
      return false;
    }
    // Nothing more to read: the file shrank under us, and the promised
    // length can no longer be kept.
    if (sent == 0) return false;
    remaining -= static_cast<std::uint64_t>(sent);
  }
  return true;
}

bool send_reply(int socket, const Reply& reply, bool with_body, bool closing) {
  std::uint64_t length = 0;
  if (const auto* text = std::get_if<std::string>(&reply.body)) length = text->size();
  if (const auto* file = std::get_if<FileBody>(&reply.body)) length = file->length;

  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
  head += shell::http::reason_phrase(reply.status);
  head += "\r\n";
  for (const Header& header : reply.headers) head += header.name + ": " + header.value + "\r\n";
  head += "Content-Length: " + std::to_string(length) + "\r\n";
  if (closing) head += "Connection: close\r\n";
  head += "\r\n";

  if (!with_body || length == 0) return send_all(socket, head, 0);
  if (const auto* text = std::get_if<std::string>(&reply.body)) return send_all(socket, head + *text, 0);
  return send_all(socket, head, MSG_MORE) && send_file(socket, std::get<FileBody>(reply.body));
}

Reply protocol_error(int status) {
  return Reply{
      status, {{"Content-Type", "text/plain; charset=UTF-8"}}, std::string(shell::http::reason_phrase(status))};
}

// Waits until `deadline` for more bytes; false on end of stream, error or
// timeout.
bool receive_more(int socket, std::string& buffer, Clock::time_point deadline) {
  char chunk[16 * 1024];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd watched{socket, POLLIN, 0};
    int ready = ::poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
    return true;
  }
}

// Reads and throws away a request body of `length` bytes, part of which may
// already sit in `buffer`.
bool discard_body(int socket, std::string& buffer, std::uint64_t length) {
  auto deadline = Clock::now() + kIdleTimeout;
  while (length > 0) {
    if (buffer.empty() && !receive_more(socket, buffer, deadline)) return false;
    std::size_t taken = buffer.size() < length ? buffer.size() : static_cast<std::size_t>(length);
    buffer.erase(0, taken);
    length -= taken;
  }
  return true;
}

// Lets the client read the last reply before the connection goes: closing
// with unread input would reset it and could discard that reply.
void close_gracefully(int socket) {
  ::shutdown(socket, SHUT_WR);
  std::string sink;
  auto deadline = Clock::now() + std::chrono::seconds(2);
  std::size_t drained = 0;
  while (drained < kMaxDrainBytes && receive_more(socket, sink, deadline)) {
    drained += sink.size();
    sink.clear();
  }
}

bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (equals_ignoring_ascii_case(item, token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

bool wants_close(const Request& request) {
  if (request.http_minor == 0) return true;
  for (const Header& header : request.headers) {
    if (equals_ignoring_ascii_case(header.name, "Connection") && has_token(header.value, "close")) return true;
  }
  return false;
}

enum class BodyFraming { none, length, unsupported, invalid };

BodyFraming request_body(const Request& request, std::uint64_t& length) {
  std::optional<std::string> seen_length;
  for (const Header& header : request.headers) {
    if (equals_ignoring_ascii_case(header.name, "Transfer-Encoding")) return BodyFraming::unsupported;
    if (!equals_ignoring_ascii_case(header.name, "Content-Length")) continue;
    if (seen_length && *seen_length != header.value) return BodyFraming::invalid;
    seen_length = header.value;
  }
  if (!seen_length) return BodyFraming::none;
  if (seen_length->empty() || seen_length->size() > 19) return BodyFraming::invalid;
  length = 0;
  for (char c : *seen_length) {
    if (c < '0' || c > '9') return BodyFraming::invalid;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return length == 0 ? BodyFraming::none : BodyFraming::length;
}

void serve_connection(int socket, const RequestHandler& handler) {
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  timeval send_timeout{kSendTimeoutSeconds, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);

  std::string buffer;
  while (true) {
    auto deadline = Clock::now() + kIdleTimeout;
    std::optional<std::size_t> head_end;
    while (!(head_end = find_head_end(buffer))) {
      if (buffer.size() > kMaxHeadBytes) {
        if (send_reply(socket, protocol_error(431), true, true)) close_gracefully(socket);
        return;
      }
      if (!receive_more(socket, buffer, deadline)) return;
    }

    ParsedHead parsed = parse_request_head(std::string_view(buffer).substr(0, *head_end));
    buffer.erase(0, *head_end);
    if (!parsed.request) {
      int status = parsed.error == HeadError::too_large             ? 431
                   : parsed.error == HeadError::unsupported_version ? 505
                                                                    : 400;
      if (send_reply(socket, protocol_error(status), true, true)) close_gracefully(socket);
      return;
    }
    const Request& request = *parsed.request;

    std::uint64_t body_length = 0;
    BodyFraming framing = request_body(request, body_length);
    if (framing == BodyFraming::unsupported || framing == BodyFraming::invalid) {
      int status = framing == BodyFraming::unsupported ? 501 : 400;
      if (send_reply(socket, protocol_error(status), true, true)) close_gracefully(socket);
      return;
    }
    if (framing == BodyFraming::length && !discard_body(socket, buffer, body_length)) return;

    bool closing = wants_close(request);
    Reply reply = handler(request);
    if (!send_reply(socket, reply, request.method != "HEAD", closing)) return;
    if (closing) {
      close_gracefully(socket);
      return;
    }
  }
}

void accept_connections(UniqueFd listener, std::shared_ptr<const RequestHandler> handler) {
  auto slots = std::make_shared<ConnectionSlots>();
  while (true) {
    slots->acquire();
    int socket = ::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) {
      slots->release();
      int error = errno;
      if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
      if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
        // Out of descriptors or memory for now; older connections will end.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      return;  // the listener itself is unusable
    }
    try {
      std::thread([socket, handler, slots] {
        UniqueFd owned(socket);
        try {
          serve_connection(owned.get(), *handler);
        } catch (...) {
          // One failed connection must not end the process; its socket closes.
        }
        owned.reset();
        slots->release();
      }).detach();
    } catch (const std::system_error&) {
      ::close(socket);
      slots->release();
    }
  }
}

}  // namespace

shell::Result<HttpServer> HttpServer::bind_loopback() {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return shell::error(system_error_text(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), SOMAXCONN) != 0) {
    return shell::error(system_error_text(errno));
  }
  socklen_t length = sizeof address;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return shell::error(system_error_text(errno));
  }
  return HttpServer(std::move(listener), ntohs(address.sin_port));
}

shell::Status HttpServer::serve_detached(RequestHandler handler) && {
  auto shared_handler = std::make_shared<const RequestHandler>(std::move(handler));
  // A client that goes away mid-reply must not raise SIGPIPE in the process:
  // the serving threads inherit a mask that blocks it.
  sigset_t pipe_only;
  sigset_t previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  shell::Status started = shell::Ok{};
  try {
    std::thread(accept_connections, std::move(listener_), shared_handler).detach();
  } catch (const std::system_error& failure) {
    started = shell::error(failure.code().message());
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

}  // namespace vellarion_lib::media_server
