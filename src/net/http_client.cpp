/*
 * Sends HTTP requests through libcurl with one easy handle per call, either collecting the whole
 * body into a string or handing it to a sink piece by piece. send and send_streaming both fill a
 * Transfer and pass it to perform, which sets up the handle, runs it and reports a status plus an
 * optional failure text. on_body reads the same Transfer from libcurl's write callback. Each
 * caller then decides, from whether a status survived, if the failure means no reply at all or
 * only a broken body.
 */
#include "net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vellarion_lib::net {

namespace {

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared between perform and on_body for one transfer. perform sets handle so that on_body
// can ask libcurl for the status, and collected is used only when streaming is false.
struct Transfer {
  const BodySink* sink = nullptr;
  CURL* handle = nullptr;
  bool sink_failed = false;
  bool status_rejected = false;  // non-2xx in streaming mode: body not wanted
  bool streaming = false;
  std::string* collected = nullptr;
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->streaming) {
    long status = 0;
    curl_easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    // Checked on every chunk, so the first chunk of a non-2xx reply aborts the transfer and such a
    // body never reaches the sink. perform then treats that abort as no failure, because
    // status_rejected is set.
    if (status < 200 || status > 299) {
      t->status_rejected = true;
      return CURL_WRITEFUNC_ERROR;
    }
    if (!(*t->sink)(std::string_view(data, n))) {
      t->sink_failed = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return n;
  }
  t->collected->append(data, n);
  return n;
}

// Appends the error buffer's text, when there is any, to libcurl's generic message and drops the
// line break libcurl may leave at its end.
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
std::optional<std::string> perform(const HttpRequest& request, Transfer& t, long& status) {
  global_init();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return "could not create an HTTP client";
  CURL* h = curl.get();
  t.handle = h;
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);
  // Only web addresses may be fetched: never file:, ftp: or the like, not
  // even through a redirect.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // An empty string asks libcurl to offer every content encoding it supports and to decode the
  // reply.
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  // Keeps libcurl from using signals, which matters when transfers run on several threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Vellarion/0.1.3");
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
  // Setting POSTFIELDS makes libcurl send a POST. So any request with a body, or with a method
  // other than GET, names its method explicitly, and a GET with a body stays a GET.
  if (request.method != "GET" || request.body) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list);

  CURLcode code = curl_easy_perform(h);
  curl_slist_free_all(header_list);
  // Read even after a failure; a status of 0 afterwards means no reply arrived.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK || t.status_rejected) return std::nullopt;
  // Only these failures happen once the final reply is there, while its body
  // is read; any other (a refused redirect among them) means no reply.
  bool while_reading_body = code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_WRITE_ERROR ||
                            code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_OPERATION_TIMEDOUT;
  if (!while_reading_body) status = 0;
  // A refused sink also surfaces as a write error, and this gives it its own text instead of
  // libcurl's.
  if (t.sink_failed) return "the body could not be stored";
  return describe(code, detail);
}

}  // namespace

shell::Result<HttpResponse> send(const HttpRequest& request) {
  HttpResponse response;
  Transfer t;
  t.collected = &response.body;
  if (auto failure = perform(request, t, response.status)) {
    // Only a real error status keeps the response. For example, a 404 whose body breaks off is
    // returned with an empty body, while a 200 that breaks off, or status 0, becomes an error.
    bool error_status = response.status >= 100 && (response.status < 200 || response.status > 299);
    if (!error_status) return shell::error(*failure);
    response.body.clear();  // an error reply whose body cannot be read counts as empty
  }
  return response;
}

shell::Result<StreamedResponse> send_streaming(const HttpRequest& request, const BodySink& sink) {
  Transfer t;
  t.streaming = true;
  t.sink = &sink;
  StreamedResponse response;
  if (auto failure = perform(request, t, response.status)) {
    // Below 100 covers the 0 that perform leaves when no reply arrived. Any real status, 2xx or
    // not, is returned with the failure as body_error. A rejected non-2xx body is not a failure,
    // so it comes back with its status and no body_error.
    if (response.status < 100) return shell::error(*failure);
    response.body_error = *failure;
  }
  return response;
}

// Unlisted codes get no reason phrase, so 299 gives just "299".
std::string status_line(long status) {
  const char* reason = "";
  switch (status) {
    case 100:
      reason = "Continue";
      break;
    case 101:
      reason = "Switching Protocols";
      break;
    case 200:
      reason = "OK";
      break;
    case 201:
      reason = "Created";
      break;
    case 202:
      reason = "Accepted";
      break;
    case 203:
      reason = "Non-Authoritative Information";
      break;
    case 204:
      reason = "No Content";
      break;
    case 205:
      reason = "Reset Content";
      break;
    case 206:
      reason = "Partial Content";
      break;
    case 300:
      reason = "Multiple Choices";
      break;
    case 301:
      reason = "Moved Permanently";
      break;
    case 302:
      reason = "Found";
      break;
    case 303:
      reason = "See Other";
      break;
    case 304:
      reason = "Not Modified";
      break;
    case 307:
      reason = "Temporary Redirect";
      break;
    case 308:
      reason = "Permanent Redirect";
      break;
    case 400:
      reason = "Bad Request";
      break;
    case 401:
      reason = "Unauthorized";
      break;
    case 402:
      reason = "Payment Required";
      break;
    case 403:
      reason = "Forbidden";
      break;
    case 404:
      reason = "Not Found";
      break;
    case 405:
      reason = "Method Not Allowed";
      break;
    case 406:
      reason = "Not Acceptable";
      break;
    case 408:
      reason = "Request Timeout";
      break;
    case 409:
      reason = "Conflict";
      break;
    case 410:
      reason = "Gone";
      break;
    case 411:
      reason = "Length Required";
      break;
    case 412:
      reason = "Precondition Failed";
      break;
    case 413:
      reason = "Payload Too Large";
      break;
    case 414:
      reason = "URI Too Long";
      break;
    case 415:
      reason = "Unsupported Media Type";
      break;
    case 416:
      reason = "Range Not Satisfiable";
      break;
    case 422:
      reason = "Unprocessable Entity";
      break;
    case 425:
      reason = "Too Early";
      break;
    case 426:
      reason = "Upgrade Required";
      break;
    case 429:
      reason = "Too Many Requests";
      break;
    case 451:
      reason = "Unavailable For Legal Reasons";
      break;
    case 500:
      reason = "Internal Server Error";
      break;
    case 501:
      reason = "Not Implemented";
      break;
    case 502:
      reason = "Bad Gateway";
      break;
    case 503:
      reason = "Service Unavailable";
      break;
    case 504:
      reason = "Gateway Timeout";
      break;
    case 505:
      reason = "HTTP Version Not Supported";
      break;
    default:
      break;
  }
  std::string text = std::to_string(status);
  if (reason[0] != '\0') {
    text += ' ';
    text += reason;
  }
  return text;
}

}  // namespace vellarion_lib::net
