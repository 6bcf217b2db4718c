#include "core/app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/folders.h"
#include "core/quit_sequence.h"
#include "ipc/command_router.h"
#include "plugins/app_window/app_window.h"
#include "plugins/opener/opener.h"
#include "schemes/app_scheme.h"
#include "schemes/asset_scope.h"
#include "schemes/scheme_handlers.h"
#include "window/painting_mode.h"
#include "window/web_window.h"

namespace shell {

// WebKitWebDriver starts the browser it drives with "--automation"; that is
// the driver's convention, not an option of the program.
bool launched_by_web_driver() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  bool first = true;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first && all.compare(start, end - start, "--automation") == 0) return true;
    first = false;
    start = end + 1;
  }
  return false;
}

namespace {

// How long a quit waits for the page to store what it holds: a large
// workflow's write takes a few hundred milliseconds.
constexpr auto PAGE_STORE_BOUND = std::chrono::seconds(3);

// Everything the running application keeps alive until the loop ends.
struct Running {
  AppContext context;
  PluginHost host;
  std::unique_ptr<CommandRouter> router;
  std::unique_ptr<AssetScope> asset_scope;
  AppSchemeState scheme_state;
  WebWindowOptions window_options;
  WebWindow window;
  AppInstance* instance = nullptr;
  std::unique_ptr<QuitSequence> quit;
};

// Asks the page to store what it holds (the function the interface
// registered for it) and calls `answered` once the page has, or could not.
void store_page_before_quit(WebKitWebView* view, std::function<void()> answered) {
  auto* pending = new std::function<void()>(std::move(answered));
  webkit_web_view_call_async_javascript_function(
      view, STORE_BEFORE_QUIT_SCRIPT, -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
        GError* failure = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &failure);
        if (value != nullptr) g_object_unref(value);
        if (failure != nullptr) g_warning("the page could not store its work before quitting: %s", failure->message);
        g_clear_error(&failure);
        (*done)();
      },
      pending);
}

void start_quit_sequence(Running* r) {
  QuitSequence::Steps steps;
  steps.store_page = [r](std::function<void()> answered) {
    store_page_before_quit(r->window.view, std::move(answered));
    // From now on a later start waits for this one to end instead of
    // handing over to a window that is going away. (The page works on
    // meanwhile: its answer comes back through the main loop.)
    if (r->instance != nullptr) r->instance->leave();
  };
  // The window's "destroy" ends the main loop.
  steps.quit = [r] { gtk_widget_destroy(r->window.window); };
  r->quit = std::make_unique<QuitSequence>(std::move(steps), PAGE_STORE_BOUND);

  g_signal_connect(r->window.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     static_cast<Running*>(data)->quit->request();
                     return TRUE;  // the window stays until the page has answered
                   }),
                   r);
  // A session logging out or a system shutting down (SIGTERM), Ctrl+C
  // (SIGINT) and a closed terminal (SIGHUP) quit the same way.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          static_cast<Running*>(data)->quit->request();
          return G_SOURCE_CONTINUE;
        },
        r);
  }
}

// A later start asked for the window: it comes forward, with the startup
// notification id of that start so that the desktop lets it take the focus.
void bring_window_forward(Running* r, const std::string& startup_id) {
  if (r->quit->quitting()) return;
  GtkWindow* window = GTK_WINDOW(r->window.window);
  if (!startup_id.empty()) gtk_window_set_startup_id(window, startup_id.c_str());
  gtk_window_present(window);
}

WebKitWebContext* make_web_context(const AppContext& context) {
  auto data = folders::data_dir(context.identifier);
  auto cache = folders::cache_dir(context.identifier);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data ? data->c_str() : nullptr, "base-cache-directory",
                                      cache ? cache->c_str() : nullptr, nullptr);
  if (data) {
    std::string cookies = (*data / "cookies.sqlite").string();
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  return web_context;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* running = static_cast<Running*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, running->context.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                     return static_cast<Running*>(d)->window.view;
                   }),
                   running);
}

}  // namespace

AppBuilder& AppBuilder::plugin(Plugin p) {
  plugins_.push_back(std::move(p));
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Status AppBuilder::run(AppContext context, AppInstance* instance) {
  if (!gtk_init_check(nullptr, nullptr)) return error("cannot open a display: GTK could not be initialised");
  g_set_application_name(context.product_name.c_str());

  auto running = std::make_unique<Running>();
  running->context = std::move(context);
  AppContext& ctx = running->context;

  std::vector<Plugin> plugins = plugins_;
  plugins.push_back(shell::plugins::app(ctx.version));
  plugins.push_back(shell::plugins::window());
  Running* host_running = running.get();
  running->host.context = &ctx;
  running->host.window_title = [host_running] {
    GtkWidget* window = host_running->window.window;
    const char* title = window != nullptr ? gtk_window_get_title(GTK_WINDOW(window)) : nullptr;
    return std::string(title != nullptr ? title : "");
  };
  for (const Plugin& p : plugins) {
    if (p.start) p.start(running->host);
  }
  running->router = std::make_unique<CommandRouter>(std::move(plugins), handler_, ctx.permissions);
  running->asset_scope = std::make_unique<AssetScope>(ctx.asset_scope);

  WebKitWebContext* web_context = make_web_context(ctx);
  bool automation = launched_by_web_driver();
  if (automation) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), running.get());
  }

  Running* r = running.get();
  running->scheme_state.assets = &ctx.assets;
  running->scheme_state.window_label = ctx.window.label;
  running->scheme_state.main_view = [r] { return r->window.view; };
  running->scheme_state.calls = [r](Invocation invocation, std::string_view window) {
    r->router->route(std::move(invocation), window);
  };
  register_schemes(web_context, &running->scheme_state, running->asset_scope.get());

  running->window_options.config = &ctx.window;
  running->window_options.context = &ctx;
  running->window_options.start_url = std::string(APP_ORIGIN) + "/" + ctx.window.start_page;
  running->window_options.controlled_by_automation = automation;
  running->window_options.renders_in_software = renders_in_software();
  // An intercepted link opens the way "plugin:opener|open_url" does, within the same URL scope.
  running->window_options.open_external = [r](const std::string& uri) {
    Status opened = shell::plugins::open_url_in_scope(r->context.url_scope, uri);
    if (!opened) g_warning("%s", opened.error().c_str());
  };
  // The page (or the driving automation) closing the window quits like its close button.
  running->window_options.close_requested = [r] { r->quit->request(); };
  running->window = create_web_window(web_context, running->window_options);
  g_signal_connect(running->window.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  running->instance = instance;
  start_quit_sequence(r);
  if (instance != nullptr) {
    instance->on_activate([r](const std::string& startup_id) { bring_window_forward(r, startup_id); });
  }

  gtk_main();
  // Command threads may still be finishing; the process ends right after
  // this, so the running state is left in place rather than torn down under them.
  running.release();
  return Ok{};
}

}  // namespace shell
