/*
 * Builds the app's top-level GTK window around one WebKit web view and wires up its signals.
 * decide-policy runs each navigation through decide_navigation and drops responses WebKit cannot
 * display, and create refuses new windows. close passes the request to the caller, and
 * web-process-terminated reloads the page or shows the crash page through CrashRecovery. The
 * decide-policy handler keeps a pointer to the options given to create_web_window, so they must
 * outlive the view; the close and crash handlers own heap copies that are freed when their signals
 * are disconnected.
 */
#include "window/web_window.h"

#include "window/crash_recovery.h"
#include "window/link_policy.h"
#include "window/painting_mode.h"

namespace shell {

namespace {

NavigationRequest describe(WebKitNavigationAction* action, bool new_window, const char* uri) {
  NavigationRequest r;
  // A missing URI becomes empty, and decide_navigation refuses an empty URI because it has neither
  // the app's origin nor a scheme.
  r.uri = uri != nullptr ? uri : "";
  r.new_window = new_window;
  r.link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  r.mouse_button = webkit_navigation_action_get_mouse_button(action);
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  // Super counts as well as Meta and Alt (MOD1), so holding any of them keeps a link from opening
  // externally.
  r.meta_or_alt = (modifiers & (GDK_META_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0;
  return r;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Nothing the page loads may turn into a download that replaces it.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    // A response WebKit cannot display would turn into a download, so it is dropped. A displayable
    // one returns FALSE, which leaves WebKit's own handling to go on.
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Only new-window actions set new_window; every other navigation decision is treated as
  // happening in this view.
  bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  switch (decide_navigation(describe(action, new_window, uri))) {
    case NavigationVerdict::Allow:
      webkit_policy_decision_use(decision);
      return TRUE;
    case NavigationVerdict::OpenExternally: {
      const auto* options = static_cast<const WebWindowOptions*>(data);
      // Without an open_external callback the link is simply dropped.
      if (options->open_external) options->open_external(uri);
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case NavigationVerdict::Refuse:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  // This is reached only for a verdict outside the three above, and FALSE leaves that decision to
  // WebKit.
  return FALSE;
}

// No page may open a second window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void set_icon(GtkWindow* window, const AppContext& context) {
  int size = context.window_icon_size;
  // The icon data must be exactly size × size RGBA pixels of 4 bytes each, so a 48-pixel icon
  // needs 9216 bytes. Any other length, or a size of zero or less, leaves the window without this
  // icon.
  if (size <= 0 || context.window_icon_rgba.size() != static_cast<std::size_t>(size * size * 4)) return;
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(context.window_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, size, size,
                                             size * 4, nullptr, nullptr);
  gtk_window_set_icon(window, icon);
  // The icon is also made the default, so windows created later in the process get it too.
  gtk_window_set_default_icon(icon);
  g_object_unref(icon);
}

// Marks every page's root element with data-rendering="software" on a system
// without a GPU. There the compositor's GL is a software rasteriser: the first
// backdrop blur it shows holds that frame for the best part of a second, and
// each later one costs more than a frame can spare; the interface's style
// sheet leaves blurs out on such pages.
WebKitUserContentManager* page_content(const WebWindowOptions& options) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (options.renders_in_software) {
    // The script runs in the top frame only, once the document has been parsed, so the mark is set
    // again on every page loaded there.
    WebKitUserScript* mark = webkit_user_script_new("document.documentElement.dataset.rendering = 'software';",
                                                    WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, mark);
    webkit_user_script_unref(mark);
  }
  return content;
}

// The page's web process died: the interface comes back by itself (see
// crash_recovery.h), kept at the app's origin.
struct CrashWatch {
  std::string start_url;
  CrashRecovery recovery;
};

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  // Only a stop requested through WebKit's API is ignored. Every other reason counts as a crash,
  // and only the memory limit counts as OutOfMemory.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // ended on purpose
  auto* watch = static_cast<CrashWatch*>(data);
  PageCrash crash = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageCrash::OutOfMemory : PageCrash::Crashed;
  // The shown URI is read so the route shown at the crash is the one reloaded; a null URI becomes
  // empty, and reload_uri then falls back to the start page.
  const char* shown = webkit_web_view_get_uri(view);
  switch (watch->recovery.on_crash(CrashRecovery::Clock::now())) {
    case CrashResponse::Reload:
      g_warning("the page's web process %s; reloading the page",
                crash == PageCrash::OutOfMemory ? "ran out of memory" : "crashed");
      webkit_web_view_load_uri(view, reload_uri(shown != nullptr ? shown : "", watch->start_url, crash).c_str());
      return;
    case CrashResponse::ShowCrashPage:
      g_warning("the page's web process %s again soon after the reload; showing the crash page",
                crash == PageCrash::OutOfMemory ? "ran out of memory" : "crashed");
      // The start URL is given as the base URI, so the crash page sits at the app's origin and
      // decide-policy allows its Reload form's navigation to the start page.
      webkit_web_view_load_html(view, crash_page_html(crash, watch->start_url).c_str(), watch->start_url.c_str());
      return;
  }
}

}  // namespace

WebWindow create_web_window(WebKitWebContext* context, const WebWindowOptions& options) {
  // options.config must be set, since it is dereferenced without a check.
  const WindowConfig& config = *options.config;
  WebWindow w;
  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(w.window);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_resizable(window, config.resizable);
  GdkGeometry geometry{};
  geometry.min_width = config.min_width;
  geometry.min_height = config.min_height;
  // Only the minimum size is hinted, and the null widget applies the hints to the window itself.
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  if (options.context != nullptr) set_icon(window, *options.context);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // This must come before the view is created, because the settings are handed to the view at
  // construction.
  choose_compositing(settings, options.renders_in_software);
  WebKitUserContentManager* content = page_content(options);
  w.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                        "user-content-manager", content, "is-controlled-by-automation",
                                        options.controlled_by_automation, nullptr));
  // The view holds its own references, so the local ones are released here.
  g_object_unref(settings);
  g_object_unref(content);
  g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), const_cast<WebWindowOptions*>(&options));
  g_signal_connect(w.view, "create", G_CALLBACK(on_create), nullptr);
  // A close the page or the driving automation asks for closes the window,
  // and with it the app; otherwise the process would linger without a page.
  struct CloseRequest {
    GtkWidget* window;
    std::function<void()> requested;
  };
  g_signal_connect_data(
      w.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
        auto* close = static_cast<CloseRequest*>(data);
        if (close->requested) {
          close->requested();
        } else {
          // Without a close_requested callback the window is destroyed directly.
          gtk_widget_destroy(close->window);
        }
      }),
      new CloseRequest{w.window, options.close_requested},
      [](gpointer data, GClosure*) { delete static_cast<CloseRequest*>(data); }, GConnectFlags{});
  g_signal_connect_data(
      w.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), new CrashWatch{options.start_url, {}},
      [](gpointer watch, GClosure*) { delete static_cast<CrashWatch*>(watch); }, GConnectFlags{});

  gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
  // Loading starts before the window is shown, and focus then goes to the view so the keyboard
  // reaches the page at once.
  webkit_web_view_load_uri(w.view, options.start_url.c_str());
  gtk_widget_show_all(w.window);
  gtk_window_present(window);
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
  return w;
}

}  // namespace shell
