#include "ipc/bridge.h"

#include <cstring>
#include <memory>
#include <variant>

#include "core/main_thread.h"
#include "core/null_access_guard.h"
#include "core/text_encoding.h"
#include "ipc/channel_events.h"
#include "ipc/request_body.h"
#include "schemes/app_scheme.h"
#include "schemes/scheme_reply.h"

namespace shell {

namespace {

// WebKit resolves a body that holds a Blob (a Blob, a File, a form with one)
// through a blob registry that exists only in its web and network processes:
// here it dereferences null inside webkit_uri_scheme_request_get_http_body,
// and nothing the request shows (headers, method) tells such a body from one
// of bytes beforehand. So the call runs guarded, and such a body is refused.
constexpr std::string_view UNREADABLE_BODY =
    "The command bridge cannot read this request's body: send the argument as JSON text (a string or bytes), "
    "not as a Blob, a File or a form holding one";

struct BodyStream {
  WebKitURISchemeRequest* request;
  GInputStream* stream;
};

void open_body(void* data) {
  auto* body = static_cast<BodyStream*>(data);
  body->stream = webkit_uri_scheme_request_get_http_body(body->request);
}

Result<std::string> read_body(WebKitURISchemeRequest* request) {
  BodyStream body{request, nullptr};
  if (!run_catching_null_access(open_body, &body)) return error(std::string(UNREADABLE_BODY));
  if (body.stream == nullptr) return std::string();
  auto text = read_to_end(body.stream);
  g_object_unref(body.stream);
  return text;
}

// Calls may come only from the app's own page in the main window: a request
// from another origin carries an Origin header naming it.
bool from_app_page(WebKitURISchemeRequest* request, WebKitWebView* main_view) {
  if (webkit_uri_scheme_request_get_web_view(request) != main_view) return false;
  const char* page = webkit_web_view_get_uri(main_view);
  std::string prefix = std::string(APP_ORIGIN) + "/";
  if (page == nullptr || std::strncmp(page, prefix.c_str(), prefix.size()) != 0) return false;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* origin = headers != nullptr ? soup_message_headers_get_one(headers, "Origin") : nullptr;
  return origin == nullptr || APP_ORIGIN == origin;
}

const HeaderList TEXT_TYPE = {{"Content-Type", "text/plain; charset=utf-8"}};

// The reply's own storage becomes the response body: nothing is copied on
// the main thread, however large the reply.
void deliver(WebKitURISchemeRequest* request, Reply reply) {
  if (auto* json = std::get_if<JsonReply>(&reply)) {
    finish_with_bytes(request, 200, {{"Content-Type", "application/json"}}, std::move(json->json));
  } else if (auto* bytes = std::get_if<BytesReply>(&reply)) {
    finish_with_bytes(request, 200, {{"Content-Type", "application/octet-stream"}}, std::move(bytes->bytes));
  } else {
    finish_with_bytes(request, 400, TEXT_TYPE, std::move(std::get<ErrorReply>(reply).message));
  }
}

// Channel messages run as scripts in the page's own world, where the
// interface registered its channel functions.
CallEvents::RunScript run_in_page(WebKitWebView* view) {
  return [view](const std::string& script, std::function<void()> done) {
    auto* pending = new std::function<void()>(std::move(done));
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::function<void()>> done_after(static_cast<std::function<void()>*>(data));
          GError* failure = nullptr;
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &failure);
          if (value != nullptr) g_object_unref(value);
          g_clear_error(&failure);
          (*done_after)();
        },
        pending);
  };
}

}  // namespace

void handle_ipc_request(WebKitURISchemeRequest* request, WebKitWebView* main_view, std::string_view window_label,
                        const CallSink& sink) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method == nullptr || std::strcmp(method, "POST") != 0) {
    finish_with_bytes(request, 405, TEXT_TYPE, "The command bridge takes POST requests");
    return;
  }
  if (!from_app_page(request, main_view)) {
    finish_with_bytes(request, 403, TEXT_TYPE,
                      "Command bridge refused: the call does not come from the app's own page");
    return;
  }
  auto body = read_body(request);
  if (!body) {
    finish_with_bytes(request, 400, TEXT_TYPE, body.error());
    return;
  }
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  std::string command = percent_decode(path.substr(IPC_PATH_PREFIX.size()));

  // A command sends its channel messages and its reply from the same thread,
  // so they reach the main loop in that order; the reply then also waits
  // until the page has run every message.
  auto events = std::make_shared<CallEvents>(run_in_page(main_view));
  g_object_ref(request);
  Resolver resolver([request, events](Reply reply) {
    post_to_main([request, events, reply = std::make_shared<Reply>(std::move(reply))] {
      events->finish([request, reply] {
        deliver(request, std::move(*reply));
        g_object_unref(request);
      });
    });
  });
  ChannelSender send_to_channel = [events](ChannelId channel, std::string message_json) {
    post_to_main([events, channel, message_json = std::move(message_json)] { events->send(channel, message_json); });
  };
  sink(Invocation{std::move(command), std::move(body).value(), std::move(resolver), std::move(send_to_channel)},
       window_label);
}

}  // namespace shell
