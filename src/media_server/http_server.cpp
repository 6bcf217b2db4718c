#include "media_server/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "media_server/http_request_parser.h"
#include "net/http_status.h"

namespace vellarion_lib::media_server {

namespace {

using Clock = std::chrono::steady_clock;

// One connection's share of a turn: after this many bytes the others that
// are ready get theirs before it goes on.
constexpr std::size_t kBytesPerTurn = 8 * 1024 * 1024;
constexpr std::size_t kSendfileChunk = 2 * 1024 * 1024;
// Buffer for file bytes copied through user space, request bodies skipped and
// input drained before a close; one for the whole server.
constexpr std::size_t kScratchBytes = 256 * 1024;
constexpr std::size_t kMaxDrainBytes = 256 * 1024;
constexpr int kAcceptsPerTurn = 64;
constexpr int kEventsPerWait = 64;
// How long the listener rests when the process is out of descriptors and no
// connection can be given up for a new one.
constexpr auto kListenerRest = std::chrono::milliseconds(100);
constexpr std::uint64_t kListenerId = 0;

std::string system_error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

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

Reply protocol_error(int status) {
  return Reply{
      status, {{"Content-Type", "text/plain; charset=UTF-8"}}, std::string(shell::http::reason_phrase(status))};
}

enum class Phase {
  request,  // waiting for a request head
  body,     // skipping a request body
  reply,    // sending a reply
  closing,  // reply sent, our side shut; dropping the client's further input
};

struct Connection {
  std::uint64_t id = 0;
  UniqueFd socket;
  Phase phase = Phase::request;
  std::uint32_t watched = 0;  // the epoll events registered
  bool ended = false;         // to be removed once the current event is done

  std::string input;               // received and not yet used: at most one head's worth
  std::optional<Request> request;  // read, its body still being skipped
  std::uint64_t body_left = 0;

  bool close_after = false;
  std::string output;  // the reply's head, and its body when that is text
  std::size_t output_sent = 0;
  FileBody file;           // the reply's body from disk (length 0: none, or all sent)
  bool copy_file = false;  // sendfile refused this file: copy through user space
  std::size_t drained = 0;

  Clock::time_point deadline;
  // Since when the connection has waited on its client: for a request, since
  // the server began to wait for it (bytes trickling in do not count); for a
  // reply, since the client last took a byte of it.
  Clock::time_point waiting_since;
};

class ServingLoop {
 public:
  ServingLoop(UniqueFd listener, UniqueFd epoll, RequestHandler handler, ServerLimits limits)
      : listener_(std::move(listener)),
        epoll_(std::move(epoll)),
        handler_(std::move(handler)),
        limits_(limits),
        scratch_(kScratchBytes) {}

  void run() {
    epoll_event events[kEventsPerWait];
    while (true) {
      int count = ::epoll_wait(epoll_.get(), events, kEventsPerWait, wait_milliseconds());
      if (count < 0) {
        if (errno == EINTR) continue;
        return;  // the loop itself is unusable
      }
      for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == kListenerId) {
          guarded([&] { accept_connections(); });
        } else if (auto found = connections_.find(events[i].data.u64); found != connections_.end()) {
          Connection& connection = *found->second;
          guarded([&] { on_event(connection, events[i].events); }, &connection);
        }
        remove_ended();
      }
      go_on_with_ready();
      if (Clock::now() >= next_sweep_) sweep();
    }
  }

 private:
  // A failure while serving one connection (memory, say) ends that
  // connection only.
  template <class Step>
  void guarded(Step step, Connection* connection = nullptr) {
    try {
      step();
    } catch (...) {
      if (connection != nullptr) end(*connection);
    }
  }

  int wait_milliseconds() const {
    if (!ready_.empty()) return 0;
    if (next_sweep_ == Clock::time_point::max()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(next_sweep_ - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
  }

  void set_deadline(Connection& connection, Clock::time_point deadline) {
    connection.deadline = deadline;
    next_sweep_ = std::min(next_sweep_, deadline);
  }

  void watch(Connection& connection, std::uint32_t events) {
    if (connection.watched == events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = connection.id;
    if (::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, connection.socket.get(), &event) != 0) return end(connection);
    connection.watched = events;
  }

  void end(Connection& connection) {
    if (connection.ended) return;
    connection.ended = true;
    ended_.push_back(connection.id);
    if (connection.phase == Phase::reply) {
      // Reset rather than close: the reply's unsent bytes go now, instead of
      // the system holding them for a client that no longer reads.
      linger abort{1, 0};
      ::setsockopt(connection.socket.get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
  }

  void remove_ended() {
    for (std::uint64_t id : ended_) connections_.erase(id);  // closes the socket and any file
    ended_.clear();
  }

  std::size_t live_connections() const { return connections_.size() - ended_.size(); }

  // Ends the connection that has waited longest on its client: one that
  // stalls a reply or sends its request slowly, or the oldest idle one.
  // False when there is none to end.
  bool end_longest_stalled() {
    Connection* oldest = nullptr;
    for (auto& [id, connection] : connections_) {
      if (connection->ended) continue;
      if (oldest == nullptr || connection->waiting_since < oldest->waiting_since) oldest = connection.get();
    }
    if (oldest == nullptr) return false;
    end(*oldest);
    return true;
  }

  void rest_listener(Clock::time_point until) {
    epoll_event event{};
    event.data.u64 = kListenerId;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listener_.get(), &event);
    listener_rests_until_ = until;
    next_sweep_ = std::min(next_sweep_, until);
  }

  void wake_listener() {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerId;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, listener_.get(), &event);
    listener_rests_until_.reset();
  }

  void accept_connections() {
    for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
      int socket = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (socket < 0) {
        int error = errno;
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) return;
        // Out of descriptors or memory: give up the longest-stalled
        // connection for the waiting one (its descriptor is free once this
        // event is done), or rest when there is none.
        if (end_longest_stalled()) return;
        rest_listener(Clock::now() + kListenerRest);
        return;
      }
      UniqueFd owned(socket);
      if (live_connections() >= static_cast<std::size_t>(std::max(limits_.max_connections, 1))) {
        end_longest_stalled();
      }
      int on = 1;
      ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

      auto connection = std::make_unique<Connection>();
      connection->id = next_id_++;
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u64 = connection->id;
      if (::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, socket, &event) != 0) continue;
      connection->socket = std::move(owned);
      connection->watched = EPOLLIN;
      Clock::time_point now = Clock::now();
      connection->waiting_since = now;
      set_deadline(*connection, now + limits_.request_timeout);
      connections_.emplace(connection->id, std::move(connection));
    }
  }

  void on_event(Connection& connection, std::uint32_t events) {
    if (connection.ended) return;
    // An error, or both directions shut: nothing more can be sent.
    if ((events & (EPOLLERR | EPOLLHUP)) != 0) return end(connection);
    switch (connection.phase) {
      case Phase::request:
        if ((events & EPOLLIN) != 0) receive_head(connection);
        break;
      case Phase::body:
        if ((events & EPOLLIN) != 0) skip_body(connection);
        break;
      case Phase::reply:
        if ((events & EPOLLOUT) != 0) send_reply(connection);
        break;
      case Phase::closing:
        if ((events & EPOLLIN) != 0) drain(connection);
        break;
    }
  }

  // Pipelined requests already received, taken up after the current events
  // so that one client's stream of them does not keep the others waiting.
  void go_on_with_ready() {
    std::deque<std::uint64_t> ready;
    ready.swap(ready_);
    for (std::uint64_t id : ready) {
      auto found = connections_.find(id);
      if (found == connections_.end()) continue;
      Connection& connection = *found->second;
      if (!connection.ended && connection.phase == Phase::request) {
        guarded([&] { take_request(connection); }, &connection);
      }
      remove_ended();
    }
  }

  void sweep() {
    Clock::time_point now = Clock::now();
    next_sweep_ = Clock::time_point::max();
    if (listener_rests_until_) {
      if (now >= *listener_rests_until_) {
        wake_listener();
      } else {
        next_sweep_ = *listener_rests_until_;
      }
    }
    for (auto& [id, connection] : connections_) {
      if (connection->ended) continue;
      if (connection->deadline <= now) {
        end(*connection);
      } else {
        next_sweep_ = std::min(next_sweep_, connection->deadline);
      }
    }
    remove_ended();
  }

  // Reads what the client sent, up to one head beyond what is buffered: a
  // head longer than the limit is refused, and pipelined requests wait in
  // the socket until their turn.
  void receive_head(Connection& connection) {
    std::size_t room = kMaxHeadBytes + 1 - std::min(connection.input.size(), kMaxHeadBytes + 1);
    if (room == 0) return take_request(connection);
    std::size_t old_size = connection.input.size();
    connection.input.resize(old_size + room);
    ssize_t got = ::recv(connection.socket.get(), connection.input.data() + old_size, room, 0);
    connection.input.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return end(connection);
    }
    // The client is done, and what it left is no complete request.
    if (got == 0) return end(connection);
    // A head ends with a line feed: without one among the new bytes, it is
    // no more complete than before (no need to scan it all again).
    const char* fresh = connection.input.data() + old_size;
    if (std::memchr(fresh, '\n', static_cast<std::size_t>(got)) == nullptr &&
        connection.input.size() <= kMaxHeadBytes) {
      return;
    }
    take_request(connection);
  }

  void take_request(Connection& connection) {
    std::optional<std::size_t> head_end = find_head_end(connection.input);
    if (!head_end) {
      if (connection.input.size() > kMaxHeadBytes) return refuse(connection, 431);
      return watch(connection, EPOLLIN);
    }
    ParsedHead parsed = parse_request_head(std::string_view(connection.input).substr(0, *head_end));
    connection.input.erase(0, *head_end);
    if (!parsed.request) {
      int status = parsed.error == HeadError::too_large             ? 431
                   : parsed.error == HeadError::unsupported_version ? 505
                                                                    : 400;
      return refuse(connection, status);
    }

    std::uint64_t body_length = 0;
    BodyFraming framing = request_body(*parsed.request, body_length);
    if (framing == BodyFraming::unsupported) return refuse(connection, 501);
    if (framing == BodyFraming::invalid) return refuse(connection, 400);
    if (framing == BodyFraming::length) {
      std::size_t buffered = static_cast<std::size_t>(std::min<std::uint64_t>(body_length, connection.input.size()));
      connection.input.erase(0, buffered);
      if (body_length > buffered) {
        connection.request = std::move(parsed.request);
        connection.body_left = body_length - buffered;
        connection.phase = Phase::body;
        set_deadline(connection, Clock::now() + limits_.request_timeout);
        return watch(connection, EPOLLIN);
      }
    }
    answer(connection, *parsed.request);
  }

  void skip_body(Connection& connection) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(connection.body_left, scratch_.size()));
    ssize_t got = ::recv(connection.socket.get(), scratch_.data(), want, 0);
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return end(connection);
    }
    if (got == 0) return end(connection);
    connection.body_left -= static_cast<std::uint64_t>(got);
    if (connection.body_left > 0) return;
    Request request = std::move(*connection.request);
    connection.request.reset();
    answer(connection, request);
  }

  void answer(Connection& connection, const Request& request) {
    connection.close_after = wants_close(request);
    start_reply(connection, handler_(request), request.method != "HEAD");
  }

  void refuse(Connection& connection, int status) {
    connection.close_after = true;
    start_reply(connection, protocol_error(status), true);
  }

  void start_reply(Connection& connection, Reply reply, bool with_body) {
    std::uint64_t length = 0;
    if (const auto* text = std::get_if<std::string>(&reply.body)) length = text->size();
    if (const auto* file = std::get_if<FileBody>(&reply.body)) length = file->length;

    std::string& head = connection.output;
    head = "HTTP/1.1 " + std::to_string(reply.status) + " ";
    head += shell::http::reason_phrase(reply.status);
    head += "\r\n";
    for (const Header& header : reply.headers) head += header.name + ": " + header.value + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (connection.close_after) head += "Connection: close\r\n";
    head += "\r\n";
    connection.output_sent = 0;
    connection.file = FileBody{};
    connection.copy_file = false;
    if (with_body) {
      if (auto* text = std::get_if<std::string>(&reply.body)) head += *text;
      if (auto* file = std::get_if<FileBody>(&reply.body); file != nullptr && file->length > 0) {
        connection.file = std::move(*file);
      }
    }

    connection.phase = Phase::reply;
    Clock::time_point now = Clock::now();
    connection.waiting_since = now;
    set_deadline(connection, now + limits_.stalled_reply_timeout);
    // Most replies go out at once; the socket is watched for room only when
    // the client lags.
    send_reply(connection);
  }

  void made_progress(Connection& connection) {
    Clock::time_point now = Clock::now();
    connection.waiting_since = now;
    connection.deadline = now + limits_.stalled_reply_timeout;  // later: no earlier sweep needed
  }

  // Sends what the socket takes now, up to one turn's share.
  void send_reply(Connection& connection) {
    int socket = connection.socket.get();
    FileBody& file = connection.file;
    while (connection.output_sent < connection.output.size()) {
      int flags = MSG_NOSIGNAL | (file.length > 0 ? MSG_MORE : 0);
      ssize_t sent = ::send(socket, connection.output.data() + connection.output_sent,
                            connection.output.size() - connection.output_sent, flags);
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return watch(connection, EPOLLOUT);
        return end(connection);
      }
      connection.output_sent += static_cast<std::size_t>(sent);
      made_progress(connection);
    }

    std::size_t turn_left = kBytesPerTurn;
    while (file.length > 0) {
      // Still writable: the loop comes back to it once the others had a turn.
      if (turn_left == 0) return watch(connection, EPOLLOUT);
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(file.length, kSendfileChunk));
      want = std::min(want, turn_left);
      ssize_t sent;
      if (!connection.copy_file) {
        auto offset = static_cast<off_t>(file.offset);
        sent = ::sendfile(socket, file.file.get(), &offset, want);
        if (sent < 0 && (errno == EINVAL || errno == ENOSYS)) {
          connection.copy_file = true;
          continue;
        }
      } else {
        sent = send_copied(socket, file, want);
      }
      if (sent < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return watch(connection, EPOLLOUT);
        return end(connection);
      }
      // Nothing more to read: the file shrank, and the promised length can
      // no longer be kept.
      if (sent == 0) return end(connection);
      file.offset += static_cast<std::uint64_t>(sent);
      file.length -= static_cast<std::uint64_t>(sent);
      turn_left -= static_cast<std::size_t>(sent);
      made_progress(connection);
    }
    finish_reply(connection);
  }

  // Reads file bytes into the scratch buffer and sends what the socket
  // takes; the rest is read again next time, so nothing is held between
  // turns. 0 when the file has no more bytes, -1 with errno set on failure.
  ssize_t send_copied(int socket, const FileBody& file, std::size_t want) {
    want = std::min(want, scratch_.size());
    ssize_t got;
    do {
      got = ::pread(file.file.get(), scratch_.data(), want, static_cast<off_t>(file.offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) errno = EIO;  // the file's fault, not the socket's
    if (got <= 0) return got;
    int more = static_cast<std::uint64_t>(got) < file.length ? MSG_MORE : 0;
    return ::send(socket, scratch_.data(), static_cast<std::size_t>(got), MSG_NOSIGNAL | more);
  }

  void finish_reply(Connection& connection) {
    connection.output.clear();
    connection.output_sent = 0;
    connection.file = FileBody{};
    Clock::time_point now = Clock::now();
    if (connection.close_after) {
      // Lets the client read the reply before the connection goes: closing
      // with unread input would reset it and could discard that reply.
      ::shutdown(connection.socket.get(), SHUT_WR);
      connection.phase = Phase::closing;
      connection.drained = 0;
      connection.input.clear();
      set_deadline(connection, now + limits_.closing_drain_time);
      return watch(connection, EPOLLIN);
    }
    connection.phase = Phase::request;
    connection.waiting_since = now;
    set_deadline(connection, now + limits_.request_timeout);
    if (!connection.input.empty()) ready_.push_back(connection.id);
    watch(connection, EPOLLIN);
  }

  void drain(Connection& connection) {
    ssize_t got = ::recv(connection.socket.get(), scratch_.data(), scratch_.size(), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (got <= 0) return end(connection);
    connection.drained += static_cast<std::size_t>(got);
    if (connection.drained >= kMaxDrainBytes) end(connection);
  }

  UniqueFd listener_;
  UniqueFd epoll_;
  RequestHandler handler_;
  ServerLimits limits_;
  std::vector<char> scratch_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  std::vector<std::uint64_t> ended_;
  std::deque<std::uint64_t> ready_;
  Clock::time_point next_sweep_ = Clock::time_point::max();
  std::optional<Clock::time_point> listener_rests_until_;
  std::uint64_t next_id_ = kListenerId + 1;
};

}  // namespace

shell::Result<HttpServer> HttpServer::bind_loopback() {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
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
  UniqueFd epoll(::epoll_create1(EPOLL_CLOEXEC));
  if (!epoll.valid()) return shell::error(system_error_text(errno));
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kListenerId;
  if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, listener.get(), &event) != 0) {
    return shell::error(system_error_text(errno));
  }
  return HttpServer(std::move(listener), std::move(epoll), ntohs(address.sin_port));
}

shell::Status HttpServer::serve_detached(RequestHandler handler, ServerLimits limits) && {
  auto loop = std::make_unique<ServingLoop>(std::move(listener_), std::move(epoll_), std::move(handler), limits);

  // A client that goes away mid-reply must not raise SIGPIPE in the process
  // (sendfile has no flag against it): the serving thread inherits a mask
  // that blocks it.
  sigset_t pipe_only;
  sigset_t previous;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
  shell::Status started = shell::Ok{};
  try {
    std::thread([loop = std::move(loop)] { loop->run(); }).detach();
  } catch (const std::system_error& failure) {
    started = shell::error(failure.code().message());
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

}  // namespace vellarion_lib::media_server
