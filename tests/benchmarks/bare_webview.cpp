// The engine's floor for the start-up benchmark: a bare WebKitGTK window
// showing a one-line page from a custom scheme, drivable by WebKitWebDriver.
// The line is a heading inside main, as the home page's greeting is: the
// benchmark waits for `#root main h1` in both programs. It paints the way the
// app does on the same machine (the shell's painting and compositing
// choices), so that the two differ only in what they show. With
// BARE_WEBVIEW_FILES naming a folder, the same scheme also serves that
// folder's files at /files/<name> (the gallery benchmark's images), read as
// the app's asset scheme reads them.
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

#include "window/painting_mode.h"

static const char* PAGE =
    "<!doctype html><html><body><div id=\"root\"><main><h1>"
    "Bare WebKitGTK window</h1></main></div></body></html>";
static WebKitWebView* view;

static void serve_file(WebKitURISchemeRequest* request, const char* name) {
  const char* folder = g_getenv("BARE_WEBVIEW_FILES");
  GError* error = NULL;
  if (folder == NULL || *name == '\0' || strchr(name, '/') != NULL || name[0] == '.') {
    error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  gchar* path = g_build_filename(folder, name, NULL);
  GFile* file = g_file_new_for_path(path);
  g_free(path);
  GFileInputStream* stream = g_file_read(file, NULL, &error);
  GFileInfo* info =
      stream ? g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, NULL, NULL) : NULL;
  g_object_unref(file);
  if (stream == NULL) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), info ? g_file_info_get_size(info) : -1,
                                   g_str_has_suffix(name, ".png") ? "image/png" : "application/octet-stream");
  if (info) g_object_unref(info);
  g_object_unref(stream);
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_str_has_prefix(path, "/files/")) return serve_file(request, path + strlen("/files/"));
  GInputStream* stream = g_memory_input_stream_new_from_data(PAGE, (gssize)strlen(PAGE), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(PAGE), "text/html");
  g_object_unref(stream);
}

static WebKitWebView* create_web_view(WebKitAutomationSession* session, gpointer data) { return view; }

static void automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Bare");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_web_view), NULL);
}

int main(int argc, char** argv) {
  shell::choose_painting_mode(shell::renders_in_software());
  gtk_init(&argc, &argv);
  gboolean automation = argc > 1 && strcmp(argv[1], "--automation") == 0;
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bare", serve, NULL, NULL);
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), NULL);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  shell::choose_compositing(webkit_web_view_get_settings(view), shell::renders_in_software());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(view, "bare://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
