#include "net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "net/stall_watch.h"

namespace shell::http {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_web_address(std::string_view url) {
  auto has_scheme = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    return std::equal(scheme.begin(), scheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
  };
  return has_scheme("http://") || has_scheme("https://");
}

struct Transfer {
  CURL* handle = nullptr;
  const BodyReceiver* receiver = nullptr;  // streaming; else the body is collected
  std::string* collected = nullptr;
  std::optional<std::uint64_t> max_size;
  std::uint64_t received = 0;
  bool started = false;
  bool receiver_refused = false;
  bool status_rejected = false;  // non-2xx while streaming: body not wanted
  bool too_large = false;
  std::optional<StallWatch> stall;  // set when the request has a stall limit
  bool stalled = false;

  void start() {
    if (started || receiver == nullptr) return;
    started = true;
    if (!receiver->started) return;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    receiver->started(announced);
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->receiver != nullptr) {
    long status = 0;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
      t->status_rejected = true;
      return CURL_WRITEFUNC_ERROR;
    }
    t->start();
  }
  t->received += n;
  if (t->max_size && t->received > *t->max_size) {
    t->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  if (t->receiver == nullptr) {
    t->collected->append(data, n);
    return n;
  }
  if (!t->receiver->piece(std::string_view(data, n))) {
    t->receiver_refused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// libcurl calls this about once a second while a transfer waits, and on
// every piece; returning non-zero ends the transfer.
int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* t = static_cast<Transfer*>(user);
  auto moved = static_cast<std::uint64_t>(downloaded) + static_cast<std::uint64_t>(uploaded);
  if (!t->stall->stalled(StallWatch::Clock::now(), moved)) return 0;
  t->stalled = true;
  return 1;
}

std::string describe(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  if (detail != nullptr && detail[0] != '\0') {
    text += ": ";
    text += detail;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  }
  return text;
}

// Performs the transfer; fills `status`. Returns the failure text, if any.
std::optional<std::string> perform(const Request& request, Transfer& t, long& status) {
  // Only web addresses may be fetched: never file:, ftp: or the like, not
  // even through a redirect.
  if (!is_web_address(request.url)) return "only http and https addresses can be fetched: " + request.url;
  global_init();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return "could not create an HTTP client";
  CURL* h = curl.get();
  t.handle = h;
  t.max_size = request.max_body_size;
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  if (request.accept_compressed) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (request.connect_timeout_seconds) curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, *request.connect_timeout_seconds);
  if (request.stall_timeout_seconds) {
    t.stall.emplace(std::chrono::seconds(*request.stall_timeout_seconds), StallWatch::Clock::now());
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

  curl_slist* header_list = nullptr;
  for (const auto& [name, value] : request.headers) {
    header_list = curl_slist_append(header_list, (name + ": " + value).c_str());
  }
  if (request.body) {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body->data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    // Without this, libcurl would add "Expect: 100-continue" to larger bodies.
    header_list = curl_slist_append(header_list, "Expect:");
  }
  if (request.method != "GET" || request.body) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list);

  CURLcode code = curl_easy_perform(h);
  curl_slist_free_all(header_list);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK || t.status_rejected) return std::nullopt;
  // Only these failures happen once the final reply is there, while its body
  // is read; any other (a refused redirect among them) means no reply.
  // A stall counts as the body's failure once a reply is there, else as no reply.
  bool while_reading_body = code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_WRITE_ERROR ||
                            code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_OPERATION_TIMEDOUT || t.stalled;
  if (!while_reading_body) status = 0;
  if (t.stalled) {
    return "nothing was received for " + std::to_string(*request.stall_timeout_seconds) + " s";
  }
  if (t.too_large) return "the reply is larger than " + std::to_string(*t.max_size) + " bytes";
  if (t.receiver_refused) return "the body could not be stored";
  return describe(code, detail);
}

}  // namespace

Result<Response> send(const Request& request) {
  Response response;
  Transfer t;
  t.collected = &response.body;
  if (auto failure = perform(request, t, response.status)) {
    bool error_status = response.status >= 100 && (response.status < 200 || response.status > 299);
    if (!error_status) return error(*failure);
    response.body.clear();  // an error reply whose body cannot be read counts as empty
  }
  return response;
}

Result<StreamedResponse> send_streaming(const Request& request, const BodyReceiver& receiver) {
  Transfer t;
  t.receiver = &receiver;
  StreamedResponse response;
  if (auto failure = perform(request, t, response.status)) {
    if (response.status < 100) return error(*failure);
    response.body_error = *failure;
  } else if (response.status >= 200 && response.status <= 299) {
    t.start();  // an empty body still starts (and ends) the transfer
  }
  return response;
}

}  // namespace shell::http
