// The one window: a GTK window holding the web view that shows the interface,
// with the navigation policy that keeps it on the app's own origin.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "core/context.h"

namespace shell {

struct WebWindowOptions {
  const WindowConfig* config = nullptr;
  std::string start_url;  // vellarion://localhost/index.html
  bool controlled_by_automation = false;
  // The system has no GPU (its GL is a software rasteriser): the page is told
  // so, and leaves out what it cannot pay for there.
  bool renders_in_software = false;
  const AppContext* context = nullptr;  // icon, identity
  // Opens an outside link with the default application (the opener plugin).
  std::function<void(const std::string& uri)> open_external;
  // The page, or the automation driving it, asked to close the window; the
  // window is destroyed at once when this is not set.
  std::function<void()> close_requested;
};

struct WebWindow {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
};

WebWindow create_web_window(WebKitWebContext* context, const WebWindowOptions& options);

}  // namespace shell
