// A file server on 127.0.0.1 for download tests: each path answers as set up
// (a body, an error status, a redirect, or a body cut short), and every
// request is counted and its headers kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vellarion_test {

class DownloadServer {
 public:
  // Listens on a free loopback port at once; stops when destroyed.
  DownloadServer();
  ~DownloadServer();
  DownloadServer(const DownloadServer&) = delete;
  DownloadServer& operator=(const DownloadServer&) = delete;

  // "http://127.0.0.1:<port><path>"; `path` starts with "/".
  std::string url(std::string_view path) const;

  // `path` answers `status` with `body`. Paths not set up answer 404.
  void serve(const std::string& path, std::string body, int status = 200);
  // `path` answers `status` with "Location: <location>".
  void redirect(const std::string& path, std::string location, int status = 302);
  // `path` answers 200 announcing `announced_length` bytes, sends only
  // `sent`, then closes the connection.
  void cut_short(const std::string& path, std::string sent, std::size_t announced_length);
  // `path` answers 200 announcing `announced_length` bytes, sends only
  // `sent` and then nothing more, keeping the connection open, until the
  // server stops.
  void stall_after(const std::string& path, std::string sent, std::size_t announced_length);
  // `path` reads the request and never answers, until the server stops.
  void never_answer(const std::string& path);

  // How many requests reached `path` (any setup or none).
  int requests_for(const std::string& path) const;
  // The value of the header `name` in the last request for `path`, if it had one.
  std::optional<std::string> last_header(const std::string& path, const std::string& name) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A loopback port on which nothing listens (it was free a moment ago).
std::uint16_t closed_loopback_port();

}  // namespace vellarion_test
