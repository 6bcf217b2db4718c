// The command bridge's transport: the page POSTs to
// vellarion://localhost/ipc/<percent-encoded command> with the argument
// object as its JSON body; the reply finishes that request on the main thread.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/invocation.h"

namespace shell {

inline constexpr std::string_view IPC_PATH_PREFIX = "/ipc/";

// Called with each accepted call and the calling window's label.
using CallSink = std::function<void(Invocation, std::string_view window)>;

// Handles one request to the ipc path. `main_view` is the only web view whose
// page may call; its page must show the app's own origin.
void handle_ipc_request(WebKitURISchemeRequest* request, WebKitWebView* main_view, std::string_view window_label,
                        const CallSink& sink);

}  // namespace shell
