/*
 * Registers the two custom URI schemes with a WebKit context and answers their requests. On the
 * app scheme, paths under IPC_PATH_PREFIX go to the command bridge; other paths are served from
 * the embedded table through lookup_embedded and decompress. On the asset scheme, the URL path is
 * decoded and the AssetScope opens it, and the opened descriptor is then streamed back. Both
 * schemes are marked secure and CORS-enabled before the handlers are registered. The state and
 * scope pointers are registered with no destroy function, so they must outlive the context.
 */
#include "schemes/scheme_handlers.h"

#include <gio/gunixinputstream.h>

#include <string>

#include "core/folders.h"
#include "core/text_encoding.h"
#include "schemes/app_scheme.h"
#include "schemes/scheme_reply.h"

namespace shell {

namespace {

constexpr const char* ASSET_SCHEME = "asset";

void serve_embedded(WebKitURISchemeRequest* request, const AssetTable& assets) {
  // The path is decoded first so that it compares with the keys' plain text. As the tests show,
  // lookup_embedded falls back to the start page, so a 404 means the table has no start page.
  std::string path = percent_decode(webkit_uri_scheme_request_get_path(request));
  const EmbeddedAsset* asset = lookup_embedded(assets, path);
  if (asset == nullptr) {
    finish_with_bytes(request, 404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not found");
    return;
  }
  auto content = decompress(*asset);
  if (!content) {
    // A corrupt entry answers 500, with the decoder's error text as the body.
    finish_with_bytes(request, 500, {{"Content-Type", "text/plain; charset=utf-8"}}, content.error());
    return;
  }
  finish_with_bytes(request, 200, {{"Content-Type", mime_type_for(asset->key)}}, std::move(content).value());
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<AppSchemeState*>(data);
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path.substr(0, IPC_PATH_PREFIX.size()) == IPC_PATH_PREFIX) {
    // main_view stays empty until the window exists; in that case the bridge is handed a null
    // view.
    WebKitWebView* view = state->main_view ? state->main_view() : nullptr;
    handle_ipc_request(request, view, state->window_label, state->calls);
    return;
  }
  serve_embedded(request, *state->assets);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scope = static_cast<const AssetScope*>(data);
  std::string requested = asset_url_path(webkit_uri_scheme_request_get_path(request));
  // The Documents folder is looked up again on each request rather than stored in the scope.
  OpenedAsset asset = scope->open(requested, folders::documents_dir());
  if (asset.status == 403) {
    // The body repeats the decoded path. Other failures, which means 404, carry the strerror text
    // instead.
    finish_with_bytes(request, 403, {{"Content-Type", "text/plain; charset=utf-8"}}, "forbidden path: " + requested);
    return;
  }
  if (asset.status != 200) {
    finish_with_bytes(request, asset.status, {{"Content-Type", "text/plain; charset=utf-8"}}, asset.error);
    return;
  }
  // The stream reads the descriptor that was opened for the checked path.
  GInputStream* stream = g_unix_input_stream_new(asset.file.release(), TRUE);
  finish_with_stream(
      request, 200,
      {{"Content-Type", mime_type_for(asset.path.string())}, {"Access-Control-Allow-Origin", std::string(APP_ORIGIN)}},
      stream, static_cast<gint64>(asset.size));
  g_object_unref(stream);
}

}  // namespace

void register_schemes(WebKitWebContext* context, AppSchemeState* app_state, const AssetScope* asset_scope) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  const std::string app_scheme(APP_SCHEME);
  for (const char* scheme : {app_scheme.c_str(), ASSET_SCHEME}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(context, app_scheme.c_str(), on_app_request, app_state, nullptr);
  // The const_cast is needed only because handler data is a plain gpointer; on_asset_request casts
  // it back to const.
  webkit_web_context_register_uri_scheme(context, ASSET_SCHEME, on_asset_request, const_cast<AssetScope*>(asset_scope),
                                         nullptr);
}

}  // namespace shell
