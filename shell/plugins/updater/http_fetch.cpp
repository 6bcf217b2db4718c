/*
 * Performs HTTP GETs through libcurl and streams each body piece through a Transfer record to a
 * DownloadObserver. perform checks the scheme and sets up one easy handle with protocol limits,
 * redirects, timeouts and the on_body callback, then runs the transfer. on_body checks the status
 * and the running size on every piece and records why it stopped, and perform then turns those
 * flags, then curl's code, then the final status into a single error. fetch_text collects the
 * pieces into a string, and download passes the caller's observer straight through.
 */
#include "plugins/updater/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace shell::http {

namespace {

// call_once makes the process-wide curl initialisation run once, even when several threads fetch
// at the same time.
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

// Shared between perform and on_body through CURLOPT_WRITEDATA. The flags record why on_body
// stopped the transfer, because curl itself reports only a generic write error.
struct Transfer {
  CURL* handle = nullptr;
  std::uint64_t max_size = 0;
  std::uint64_t received = 0;
  const DownloadObserver* observer = nullptr;
  bool started = false;
  long rejected_status = 0;  // a final reply outside 2xx
  bool too_large = false;
  bool aborted = false;

  // Runs at most once, either at the first body piece or after an empty body. A length of -1 means
  // the server sent none, which becomes nullopt, and the started callback is optional.
  void start() {
    if (started) return;
    started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    if (observer->started) observer->started(announced);
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  long status = 0;
  // The status is read on every piece, so a reply outside 2xx stops at its first piece and none of
  // its body reaches the observer.
  curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) {
    t->rejected_status = status;
    return CURL_WRITEFUNC_ERROR;
  }
  t->start();
  // The piece is counted before it is delivered, so the observer never gets more than max_size
  // bytes. For example, with a limit of 100, a piece of 60 passes, but a following piece of 50
  // brings the total to 110 and is refused.
  t->received += n;
  if (t->received > t->max_size) {
    t->too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // piece is called without a check, so every observer that reaches this point must set it.
  if (!t->observer->piece(std::string_view(data, n))) {
    t->aborted = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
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

Status perform(const std::string& url, std::uint64_t max_size, const DownloadObserver& observer) {
  if (!is_web_address(url)) return error("only http and https addresses can be fetched: " + url);
  global_init();
  // The handle is released by curl_easy_cleanup on every return path below.
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return error("could not create an HTTP client");
  CURL* h = curl.get();
  Transfer t;
  t.handle = h;
  t.max_size = max_size;
  t.observer = &observer;
  // Zeroed so that the detail stays empty when curl writes nothing. It must outlive
  // curl_easy_perform, which writes into it.
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  // Never file:, ftp: or the like, not even through a redirect.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // Keeps curl from using signals for timeouts, which matters because fetches run outside the main
  // thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops sending ends the transfer instead of holding it forever.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The transfer is aborted when it averages under 1 byte per second for 60 seconds.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Vellarion-Updater");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

  CURLcode code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Reasons set by on_body are checked before curl's code, because curl reports every one of them
  // only as a write error.
  if (t.rejected_status != 0) return error("the server answered with status " + std::to_string(t.rejected_status));
  if (t.too_large) return error("the reply is larger than " + std::to_string(max_size) + " bytes");
  if (t.aborted) return error("the reply could not be stored");
  if (code != CURLE_OK) return error(describe(code, detail));
  // Catches a reply outside 2xx with an empty body, where on_body never ran.
  if (status < 200 || status > 299) return error("the server answered with status " + std::to_string(status));
  t.start();  // an empty body still starts (and ends) the download
  return Ok{};
}

}  // namespace

// No started callback is set, so Transfer::start only reads the length. max_size widens to 64 bits
// for perform.
Result<std::string> fetch_text(const std::string& url, std::size_t max_size) {
  std::string body;
  DownloadObserver observer;
  observer.piece = [&body](std::string_view piece) {
    body.append(piece);
    return true;
  };
  TRY(perform(url, max_size, observer));
  return body;
}

Status download(const std::string& url, std::uint64_t max_size, const DownloadObserver& observer) {
  return perform(url, max_size, observer);
}

}  // namespace shell::http
