/*
 * A loopback HTTP server for tests, built on cpp-httplib, whose replies are scripted per path. A
 * path can give a body with any status, a redirect, a body cut off before its announced length, a
 * stall, or no answer at all. Tests register routes through the setters, and the server thread
 * answers through State::answer under a shared mutex. Per-path counts and the last request headers
 * can be read back. Stalling replies wait on a condition variable that only the destructor
 * signals, which lets the server shut down. closed_loopback_port gives a port where connections
 * are refused.
 */
#include "download_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vellarion_test {

namespace {

// The meaning of body depends on kind, and announced_length is used only by CutShort and Stall.
struct Route {
  enum class Kind { Body, Redirect, CutShort, Stall, NoAnswer } kind = Kind::Body;
  int status = 200;
  std::string body;  // body, location, or the part sent before the cut
  std::size_t announced_length = 0;
};

}  // namespace

struct DownloadServer::State {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::string, Route> routes;
  std::map<std::string, int> counts;
  std::map<std::string, httplib::Headers> last_headers;
  bool stopping = false;  // under `mutex`
  std::condition_variable stopped;

  // Holds a stalled reply until the server stops.
  void wait_for_stop() {
    std::unique_lock lock(mutex);
    stopped.wait(lock, [&] { return stopping; });
  }

  void answer(const httplib::Request& request, httplib::Response& response) {
    // The route is copied under the lock and served after the lock is released, so a stalling
    // reply never blocks route changes or reads from the test. Every request is counted and its
    // headers kept, even for paths with no route.
    Route route;
    {
      std::lock_guard lock(mutex);
      ++counts[request.path];
      last_headers[request.path] = request.headers;
      auto found = routes.find(request.path);
      if (found == routes.end()) {
        response.status = 404;
        response.set_content("no such file", "text/plain");
        return;
      }
      route = found->second;
    }
    switch (route.kind) {
      case Route::Kind::Body:
        response.status = route.status;
        response.set_content(route.body, "application/octet-stream");
        return;
      case Route::Kind::Redirect:
        response.status = route.status;
        response.set_header("Location", route.body);
        return;
      case Route::Kind::CutShort:
        response.status = 200;
        // Announces announced_length but writes only the sent part. With "abc" and 10, the first
        // call writes 3 bytes and the next comes at offset 3 and returns false, so the client sees
        // 3 of 10 bytes.
        response.set_content_provider(route.announced_length, "application/octet-stream",
                                      [sent = route.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                        if (offset < sent.size())
                                          return sink.write(sent.data() + offset, sent.size() - offset);
                                        return false;  // closes the connection before the announced end
                                      });
        return;
      case Route::Kind::Stall:
        response.status = 200;
        response.set_content_provider(
            route.announced_length, "application/octet-stream",
            [this, sent = route.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset < sent.size()) return sink.write(sent.data() + offset, sent.size() - offset);
              wait_for_stop();
              return false;
            });
        return;
      case Route::Kind::NoAnswer:
        // Holds the request before any status or header is sent; the 503 only goes out, if at all,
        // during shutdown.
        wait_for_stop();
        response.status = 503;
        return;
    }
  }
};

DownloadServer::DownloadServer() : state_(std::make_unique<State>()) {
  state_->server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    state_->answer(request, response);
  });
  // Lets the system pick a free loopback port; a result of 0 or less means the bind failed.
  state_->port = state_->server.bind_to_any_port("127.0.0.1");
  if (state_->port <= 0) throw std::runtime_error("the download server could not bind 127.0.0.1");
  // Bound and listening already: connections wait in the backlog until the
  // accept loop runs.
  state_->thread = std::thread([this] { state_->server.listen_after_bind(); });
  // stop() only takes effect once the accept loop runs.
  for (int i = 0; i < 10'000 && !state_->server.is_running(); ++i) {
    // Up to 10,000 tries of a millisecond each, about ten seconds in all.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!state_->server.is_running()) throw std::runtime_error("the download server did not start");
}

DownloadServer::~DownloadServer() {
  {
    // stopping is set under the mutex before the notify, so no waiting handler misses it. The
    // handlers are released before stop, so the join below can finish.
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->stopped.notify_all();
  state_->server.stop();
  if (state_->thread.joinable()) state_->thread.join();
}

std::string DownloadServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

void DownloadServer::serve(const std::string& path, std::string body, int status) {
  std::lock_guard lock(state_->mutex);
  // Setting a route replaces whatever route the path had before, of any kind.
  state_->routes[path] = Route{Route::Kind::Body, status, std::move(body), 0};
}

void DownloadServer::redirect(const std::string& path, std::string location, int status) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = Route{Route::Kind::Redirect, status, std::move(location), 0};
}

void DownloadServer::cut_short(const std::string& path, std::string sent, std::size_t announced_length) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = Route{Route::Kind::CutShort, 200, std::move(sent), announced_length};
}

void DownloadServer::stall_after(const std::string& path, std::string sent, std::size_t announced_length) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = Route{Route::Kind::Stall, 200, std::move(sent), announced_length};
}

void DownloadServer::never_answer(const std::string& path) {
  std::lock_guard lock(state_->mutex);
  state_->routes[path] = Route{Route::Kind::NoAnswer, 0, "", 0};
}

int DownloadServer::requests_for(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->counts.find(path);
  return found == state_->counts.end() ? 0 : found->second;
}

std::optional<std::string> DownloadServer::last_header(const std::string& path, const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  auto found = state_->last_headers.find(path);
  // Holds the headers of the most recent request to the path only.
  if (found == state_->last_headers.end()) return std::nullopt;
  auto header = found->second.find(name);  // names compare without case
  if (header == found->second.end()) return std::nullopt;
  return header->second;
}

// Binding port 0 lets the system choose a free loopback port, which getsockname then reads back.
std::uint16_t closed_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("could not bind a loopback port");
  }
  ::close(fd);  // bound but never listening: connections are refused
  return ntohs(address.sin_port);
}

}  // namespace vellarion_test
