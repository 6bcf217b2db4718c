/*
 * Serves the fake Replicate API through an httplib server whose connections are read by a
 * RecordingStream, which keeps every byte the parser took so the handler can rebuild the request's
 * headers in their raw order. The handler reaches that stream through the thread-local
 * current_stream, turns each request into a RecordedRequest and passes it to State::handle. handle
 * records it, then tries the canned answers, then the token, then routes the "/v1" path to the
 * models, versions, collections and predictions maps. FakeReplicate and the handler share one
 * State through a shared_ptr, and its mutex guards those containers, so test setters may run while
 * the server serves.
 */
#include "fake_replicate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "core/text_encoding.h"
#include "port_lock.h"

namespace vellarion_test {

using nlohmann::ordered_json;

namespace {

// Sizes are compared first so std::equal never reads past the end of `b`; "authorization" and
// "Authorization" compare equal.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A query's names and values, where "+" also stands for a blank.
std::string form_decode(std::string text) {
  // Blanks are made before percent-decoding, so only a literal '+' becomes a blank and no
  // character produced by decoding is touched: "a+b%2Bc" yields "a b" followed by the decoded
  // rest.
  std::replace(text.begin(), text.end(), '+', ' ');
  return shell::percent_decode(text);
}

// Empty parts are kept: "a//b" gives {"a", "", "b"}, "" gives {""}, and a trailing separator gives
// a trailing empty part, so "models/o/n/" has four parts and matches no three-part route.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? text.size() - start : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Gives "" for a non-object, a missing key or a non-string value, so those three cases cannot be
// told apart from an empty string.
std::string text_of(const ordered_json& object, const char* key) {
  if (!object.is_object()) return "";
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

CannedReply json_reply(int status, const ordered_json& body) { return {status, body.dump(), "application/json"}; }

CannedReply not_found() { return json_reply(404, {{"detail", "Not found."}}); }

CannedReply unprocessable(const std::string& detail) {
  return json_reply(422, {{"title", "Invalid request"}, {"detail", detail}, {"status", 422}});
}

// The socket of one connection, as httplib's parser and writer see it; keeps
// every byte the parser consumed so the request head can be read verbatim.
class RecordingStream : public httplib::Stream {
 public:
  explicit RecordingStream(int fd) : fd_(fd) {}

  // Bytes still buffered count as readable without polling the socket.
  bool is_readable() const override { return start_ < end_ || wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }

  // Refills the buffer only once it is drained and hands out at most `size` bytes per call; every
  // byte handed out is appended to consumed_, so consumed_ holds exactly what the parser read. A
  // timeout returns -1, and a closed peer's 0 from recv is passed on.
  ssize_t read(char* ptr, size_t size) override {
    if (start_ == end_) {
      if (!wait(POLLIN)) return -1;
      ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      if (n <= 0) return n;
      start_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    std::size_t n = std::min(size, end_ - start_);
    std::copy_n(buffer_ + start_, n, ptr);
    consumed_.append(ptr, n);
    start_ += n;
    return static_cast<ssize_t>(n);
  }

  // MSG_NOSIGNAL makes a write to a peer that has gone away fail instead of raising SIGPIPE.
  ssize_t write(const char* ptr, size_t size) override { return ::send(fd_, ptr, size, MSG_NOSIGNAL); }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

  const std::string& consumed() const { return consumed_; }

 private:
  int fd_;
  char buffer_[4096] = {};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::string consumed_;

  // A client that goes quiet for this long has given up.
  bool wait(short events) const {
    pollfd p{fd_, events, 0};
    int r;
    do {
      r = ::poll(&p, 1, 10'000);
    } while (r < 0 && errno == EINTR);
    return r > 0;
  }

  template <class Query>
  void address(Query query, std::string& ip, int& port) const {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = -1;
    // Only IPv4 addresses are reported; otherwise `ip` stays empty and `port` stays -1.
    if (query(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET) return;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(addr.sin_port);
  }
};

// Set by process_and_close_socket on the thread that runs the connection and read by the handler,
// which httplib calls on that same thread; null otherwise, and then no headers are recorded.
thread_local const RecordingStream* current_stream = nullptr;

// The header lines of the request head, in order, as the client wrote them.
std::vector<std::pair<std::string, std::string>> raw_headers(const std::string& consumed) {
  std::vector<std::pair<std::string, std::string>> headers;
  // The head ends at the blank line; if none was consumed, everything consumed counts as head.
  std::size_t head_end = consumed.find("\r\n\r\n");
  std::string_view head(consumed.data(), head_end == std::string::npos ? consumed.size() : head_end);
  // Starting after the first CRLF skips the request line.
  std::size_t line_start = head.find("\r\n");
  while (line_start != std::string_view::npos) {
    line_start += 2;
    std::size_t line_end = head.find("\r\n", line_start);
    std::string_view line =
        head.substr(line_start, line_end == std::string_view::npos ? head.size() - line_start : line_end - line_start);
    std::size_t colon = line.find(':');
    // Lines without a colon are dropped; names are kept as written. "GET / HTTP/1.1\r\nHost:
    // a\r\nX:  b \r\n\r\n" yields ("Host", "a") and ("X", "b").
    if (colon != std::string_view::npos) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    // After the last line line_end is npos, which ends the loop.
    line_start = line_end;
  }
  return headers;
}

}  // namespace

// The first header of that name wins, even when later duplicates exist.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_name(key, name)) return value;
  }
  return std::nullopt;
}

std::vector<std::string> RecordedRequest::header_names() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

// token and port are set by FakeReplicate; everything from requests on is touched only under
// mutex.
struct FakeReplicate::State {
  std::string token;
  std::uint16_t port = 0;

  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
  // Keyed by method and raw, undecoded target, so "/v1/a?x=1" and "/v1/a" are different keys.
  std::map<std::pair<std::string, std::string>, CannedReply> answers;
  std::vector<ordered_json> models;                           // in the order added
  std::map<std::string, std::vector<ordered_json>> versions;  // "owner/name" -> versions
  std::map<std::string, ordered_json> collections;
  std::map<std::string, ordered_json> predictions;
  // Never reset, so prediction ids keep rising across stop and start.
  int next_prediction = 1;

  CannedReply handle(const RecordedRequest& request);

 private:
  const ordered_json* find_model(const std::string& owner, const std::string& name) const;
  CannedReply search(const std::string& query) const;
  CannedReply create_prediction(const ordered_json& model_name, const ordered_json& version, const ordered_json& input);
  CannedReply create_for_model(const std::string& owner, const std::string& name, const std::string& body);
  CannedReply create_for_version(const std::string& body);
};

const ordered_json* FakeReplicate::State::find_model(const std::string& owner, const std::string& name) const {
  for (const auto& model : models) {
    if (text_of(model, "owner") == owner && text_of(model, "name") == name) return &model;
  }
  return nullptr;
}

// A case-blind substring match over "owner/name description": "IMAGE" finds
// vellarion-test/image-model, and an empty query matches every model.
CannedReply FakeReplicate::State::search(const std::string& query) const {
  ordered_json found = ordered_json::array();
  std::string needle = lower(query);
  for (const auto& model : models) {
    std::string haystack =
        lower(text_of(model, "owner") + "/" + text_of(model, "name") + " " + text_of(model, "description"));
    if (haystack.find(needle) != std::string::npos) found.push_back(model);
  }
  return json_reply(200, {{"query", query}, {"models", found}});
}

CannedReply FakeReplicate::State::create_prediction(const ordered_json& model_name, const ordered_json& version,
                                                    const ordered_json& input) {
  std::string id = "fake-prediction-" + std::to_string(next_prediction++);
  // Uses the port stored by start, so the URLs point back at this fake.
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1/predictions/" + id;
  ordered_json prediction = {
      {"id", id},         {"model", model_name},  {"version", version},
      {"input", input},   {"logs", ""},           {"output", nullptr},
      {"error", nullptr}, {"status", "starting"}, {"urls", {{"get", url}, {"cancel", url + "/cancel"}}}};
  predictions[id] = prediction;
  return json_reply(201, prediction);
}

CannedReply FakeReplicate::State::create_for_model(const std::string& owner, const std::string& name,
                                                   const std::string& body) {
  const ordered_json* model = find_model(owner, name);
  if (model == nullptr) return not_found();
  // Parsing without exceptions turns invalid JSON into a discarded value, which is not an object
  // and so gets 422.
  auto request = ordered_json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("input")) return unprocessable("The body needs an input.");
  ordered_json version = nullptr;
  // The version is the latest version's "id" when latest_version is an object; otherwise it stays
  // null, as for no-schema.
  if (auto latest = model->find("latest_version"); latest != model->end() && latest->is_object()) {
    version = latest->value("id", ordered_json(nullptr));
  }
  return create_prediction(owner + "/" + name, version, request["input"]);
}

CannedReply FakeReplicate::State::create_for_version(const std::string& body) {
  auto request = ordered_json::parse(body, nullptr, false);
  if (!request.is_object() || !request.contains("input")) return unprocessable("The body needs an input.");
  std::string version = text_of(request, "version");
  for (const auto& [model_name, list] : versions) {
    for (const auto& candidate : list) {
      // An empty or missing version never matches; the model name comes from the versions map key.
      if (text_of(candidate, "id") == version && !version.empty()) {
        return create_prediction(model_name, version, request["input"]);
      }
    }
  }
  return unprocessable("Invalid version or not permitted.");
}

CannedReply FakeReplicate::State::handle(const RecordedRequest& request) {
  // The request is recorded before anything else, so canned, 401 and 404 answers all appear in
  // requests().
  std::lock_guard lock(mutex);
  requests.push_back(request);
  if (auto it = answers.find({request.method, request.target}); it != answers.end()) return it->second;

  // A missing header is an empty optional, which never equals the expected string, so it gets 401.
  if (request.header("Authorization") != "Bearer " + token) {
    return json_reply(
        401,
        {{"title", "Unauthenticated"}, {"detail", "You did not pass a valid authentication token"}, {"status", 401}});
  }

  std::string_view target = request.target;
  std::size_t question = target.find('?');
  std::string_view raw_path = target.substr(0, question);
  std::string_view raw_query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  // Any path outside "/v1/" gets 404 without further lookup.
  if (raw_path.substr(0, 4) != "/v1/") return not_found();
  std::vector<std::string> s;
  // Splitting before decoding keeps an encoded slash inside its own segment.
  for (const auto& segment : split(raw_path.substr(4), '/')) s.push_back(shell::percent_decode(segment));

  const bool get = request.method == "GET";
  const bool post = request.method == "POST";
  if (get && s.size() == 3 && s[0] == "models") {
    const ordered_json* model = find_model(s[1], s[2]);
    return model != nullptr ? json_reply(200, *model) : not_found();
  }
  if (get && s.size() == 5 && s[0] == "models" && s[3] == "versions") {
    // operator[] adds an empty list for an unknown model, which then finds nothing and gets 404.
    for (const auto& version : versions[s[1] + "/" + s[2]]) {
      if (text_of(version, "id") == s[4]) return json_reply(200, version);
    }
    return not_found();
  }
  if (post && s.size() == 4 && s[0] == "models" && s[3] == "predictions") {
    return create_for_model(s[1], s[2], request.body);
  }
  if (get && s.size() == 1 && s[0] == "search") {
    std::string query;
    // A pair without '=' is ignored and the last "query=" wins: "query=a&query=b+c" searches "b
    // c".
    for (const auto& pair : split(raw_query, '&')) {
      std::size_t eq = pair.find('=');
      if (form_decode(pair.substr(0, eq)) == "query" && eq != std::string::npos) {
        query = form_decode(pair.substr(eq + 1));
      }
    }
    return search(query);
  }
  if (get && s.size() == 2 && s[0] == "collections") {
    auto it = collections.find(s[1]);
    return it != collections.end() ? json_reply(200, it->second) : not_found();
  }
  if (post && s.size() == 1 && s[0] == "predictions") return create_for_version(request.body);
  if (get && s.size() == 2 && s[0] == "predictions") {
    auto it = predictions.find(s[1]);
    return it != predictions.end() ? json_reply(200, it->second) : not_found();
  }
  return not_found();
}

// httplib's server, reading each connection through a RecordingStream; one
// request per connection keeps the recorded head unambiguous.
class FakeReplicate::Server : public httplib::Server {
 public:
  // Takes a share of State so the handler keeps it alive on server threads.
  explicit Server(std::shared_ptr<State> state) : state_(std::move(state)) {
    // SO_REUSEPORT (httplib's default) would let a second fake share the port.
    set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [state = state_](const httplib::Request& req, httplib::Response& res) {
      RecordedRequest record;
      record.method = req.method;
      record.target = req.target;
      if (current_stream != nullptr) record.headers = raw_headers(current_stream->consumed());
      record.body = req.body;
      CannedReply reply = state->handle(record);
      res.status = reply.status;
      res.set_content(reply.body, reply.content_type);
    };
    // Matches any path, newlines included, so every request of these methods reaches the handler.
    const std::string any = "[\\s\\S]*";
    Get(any, handler);
    Post(any, handler);
    Put(any, handler);
    Patch(any, handler);
    Delete(any, handler);
    Options(any, handler);
  }

  std::thread thread;
  std::atomic<bool> finished{false};
  PortLock lock;

 private:
  std::shared_ptr<State> state_;

  // One request per connection, after which the socket is shut down and closed; current_stream is
  // cleared before the stream leaves scope.
  bool process_and_close_socket(socket_t sock) override {
    RecordingStream stream(sock);
    current_stream = &stream;
    bool connection_closed = false;
    // Passing true for close_connection makes httplib treat this as the connection's last request.
    bool ok = process_request(stream, true, connection_closed, [](httplib::Request&) {});
    current_stream = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }
};

FakeReplicate::FakeReplicate(std::string token) : state_(std::make_shared<State>()) {
  state_->token = std::move(token);
}

FakeReplicate::~FakeReplicate() { stop(); }

// Refuses while a serving thread is still joinable; after stop() a new Server is built.
shell::Status FakeReplicate::start(std::uint16_t port) {
  if (server_ && server_->thread.joinable()) return shell::error("the fake is already serving");
  auto server = std::make_unique<Server>(state_);
  // Carries the old server's port lock over, so a restart keeps holding it.
  if (server_) server->lock = std::move(server_->lock);
  if (auto locked = server->lock.acquire(port); !locked) return locked;
  if (!server->bind_to_port("127.0.0.1", port)) {
    // The unbound server is kept so its lock stays held until destruction.
    server_ = std::move(server);
    return shell::error("cannot bind 127.0.0.1:" + std::to_string(port));
  }
  // Set before the thread starts so created predictions carry the right URL.
  state_->port = port;
  Server* raw = server.get();
  server->thread = std::thread([raw] {
    raw->listen_after_bind();
    // Set however listen ends, so the wait below cannot spin forever after a failed listen.
    raw->finished = true;
  });
  // stop() is only heard once the accept loop runs.
  while (!raw->is_running() && !raw->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_ = std::move(server);
  return shell::Ok{};
}

// Does nothing before start or after a join; the Server and its lock stay until the next start or
// destruction.
void FakeReplicate::stop() {
  if (!server_ || !server_->thread.joinable()) return;
  server_->stop();
  server_->thread.join();
}

void FakeReplicate::add_model(ordered_json model) {
  std::lock_guard lock(state_->mutex);
  state_->models.push_back(std::move(model));
}

void FakeReplicate::add_version(const std::string& owner, const std::string& name, ordered_json version) {
  std::lock_guard lock(state_->mutex);
  state_->versions[owner + "/" + name].push_back(std::move(version));
}

void FakeReplicate::add_collection(ordered_json collection) {
  std::lock_guard lock(state_->mutex);
  // A collection without a string "slug" is stored under ""; the same slug replaces the earlier
  // one.
  std::string slug = text_of(collection, "slug");
  state_->collections[slug] = std::move(collection);
}

void FakeReplicate::put_prediction(ordered_json prediction) {
  std::lock_guard lock(state_->mutex);
  // A prediction without a string "id" is stored under "".
  std::string id = text_of(prediction, "id");
  state_->predictions[id] = std::move(prediction);
}

std::optional<ordered_json> FakeReplicate::prediction(const std::string& id) const {
  std::lock_guard lock(state_->mutex);
  auto it = state_->predictions.find(id);
  if (it == state_->predictions.end()) return std::nullopt;
  return it->second;
}

void FakeReplicate::answer(std::string method, std::string target, CannedReply reply) {
  std::lock_guard lock(state_->mutex);
  // The same method and target replace an earlier reply.
  state_->answers[{std::move(method), std::move(target)}] = std::move(reply);
}

std::vector<RecordedRequest> FakeReplicate::requests() const {
  std::lock_guard lock(state_->mutex);
  // Returns a copy taken under the lock, so the caller's list does not change as requests arrive.
  return state_->requests;
}

void add_sample_catalogue(FakeReplicate& fake) {
  ordered_json schema = ordered_json::parse(R"({
    "openapi": "3.0.2",
    "info": {"title": "Cog", "version": "0.1.0"},
    "paths": {},
    "components": {"schemas": {
      "Input": {
        "type": "object",
        "title": "Input",
        "required": ["prompt"],
        "properties": {
          "prompt": {"type": "string", "title": "Prompt", "x-order": 0},
          "image": {"type": "string", "format": "uri", "title": "Image", "x-order": 1},
          "num_outputs": {"type": "integer", "title": "Num Outputs", "minimum": 1, "maximum": 4,
                          "default": 1, "x-order": 2}
        }
      },
      "Output": {"type": "array", "title": "Output", "items": {"type": "string", "format": "uri"}}
    }}
  })");
  ordered_json version = {{"id", "v1-image"},
                          {"created_at", "2025-01-01T00:00:00.000000Z"},
                          {"cog_version", "0.9.0"},
                          {"openapi_schema", schema}};
  fake.add_model({{"url", "https://replicate.com/vellarion-test/image-model"},
                  {"owner", "vellarion-test"},
                  {"name", "image-model"},
                  {"description", "A test image model"},
                  {"visibility", "public"},
                  {"run_count", 0},
                  {"latest_version", version}});
  // Registering the latest version again here makes it reachable both by version path and by a
  // POST to /v1/predictions with version "v1-image".
  fake.add_version("vellarion-test", "image-model", version);
  fake.add_model({{"url", "https://replicate.com/vellarion-test/no-schema"},
                  {"owner", "vellarion-test"},
                  {"name", "no-schema"},
                  {"description", "A model that has no version yet"},
                  {"visibility", "public"},
                  {"run_count", 0},
                  {"latest_version", nullptr}});
  // The collection lists the model only by owner and name.
  fake.add_collection({{"slug", "text-to-image"},
                       {"name", "Text to image"},
                       {"description", "Models that make images from text"},
                       {"models", ordered_json::array({{{"owner", "vellarion-test"}, {"name", "image-model"}}})}});
}

}  // namespace vellarion_test
