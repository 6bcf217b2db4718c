/*
 * Builds WebKit custom-scheme responses. finish_with_stream sets the status, the reason phrase,
 * the content type and the header list on a response over a given stream. finish_with_bytes moves
 * the body into a heap container owned by a GBytes, wraps that in a memory stream and passes it on
 * to finish_with_stream.
 */
#include "schemes/scheme_reply.h"

#include "net/http_status.h"

namespace shell {

void finish_with_stream(WebKitURISchemeRequest* request, int status, const HeaderList& headers, GInputStream* stream,
                        gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  const std::string reason(http::reason_phrase(status));
  // A status without a known phrase passes nullptr rather than an empty string.
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                        reason.empty() ? nullptr : reason.c_str());
  SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    // The name is compared without case. A Content-Type header also sets the response's content
    // type and still goes into the header list.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    soup_message_headers_append(list, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, list);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

namespace {

// A GBytes over the container's own storage, freeing it with the bytes.
template <class Container>
GBytes* bytes_holding(Container&& body) {
  // The moved body lives on the heap, so its buffer keeps one address for as long as the GBytes
  // points into it. The free function deletes it when the last GBytes reference goes.
  auto* held = new Container(std::move(body));
  return g_bytes_new_with_free_func(
      held->data(), held->size(), [](gpointer p) { delete static_cast<Container*>(p); }, held);
}

void finish_with_held_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers, GBytes* bytes) {
  // The length is read before this reference is dropped. The memory stream keeps its own reference
  // to the bytes, so the body stays alive until the stream is released.
  gint64 length = static_cast<gint64>(g_bytes_get_size(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  finish_with_stream(request, status, headers, stream, length);
  g_object_unref(stream);
}

}  // namespace

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers, std::string body) {
  finish_with_held_bytes(request, status, headers, bytes_holding(std::move(body)));
}

void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                       std::vector<std::uint8_t> body) {
  finish_with_held_bytes(request, status, headers, bytes_holding(std::move(body)));
}

}  // namespace shell
