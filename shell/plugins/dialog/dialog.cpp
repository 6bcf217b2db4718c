/*
 * Handles the dialog plugin's open command by parsing the page's options and showing a modal
 * native GTK file chooser over the main window. open_dialog returns at once. The resolver travels
 * in a heap-allocated PendingDialog given as the response signal's data, and on_response takes
 * ownership of it, answers the page and releases the chooser. The answer is null on cancel, a list
 * of paths when multiple was asked for, and otherwise the first path or null.
 */
#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "plugins/dialog/dialog_options.h"
#include "plugins/plugins.h"

namespace shell::plugins {

namespace {

// The window the dialog belongs to: the application's one window.
GtkWindow* main_window() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = toplevels; l != nullptr; l = l->next) {
    // The first visible window with no parent is taken. When none is found, the chooser opens
    // without a parent window.
    if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && gtk_window_get_transient_for(GTK_WINDOW(l->data)) == nullptr) {
      found = GTK_WINDOW(l->data);
      break;
    }
  }
  g_list_free(toplevels);
  return found;
}

struct PendingDialog {
  GtkFileChooserNative* chooser = nullptr;
  Resolver resolver;
  bool multiple = false;
};

std::string file_path(GFile* file) {
  char* path = g_file_get_path(file);
  // A file with no local path gives an empty string rather than a null pointer.
  std::string out = path != nullptr ? path : "";
  g_free(path);
  return out;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  nlohmann::json reply = nullptr;  // cancelled
  // Any response other than accept, such as cancel or closing the chooser, leaves the reply as
  // null.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    nlohmann::json paths = nlohmann::json::array();
    for (GSList* f = files; f != nullptr; f = f->next) paths.push_back(file_path(G_FILE(f->data)));
    g_slist_free_full(files, g_object_unref);
    if (pending->multiple) {
      reply = paths;
    } else if (!paths.empty()) {
      reply = paths.front();
    }
  }
  pending->resolver.resolve_json(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  // The reference from gtk_file_chooser_native_new is released only after the page has its answer.
  g_object_unref(pending->chooser);
}

void open_dialog(const OpenDialogOptions& options, Resolver resolver) {
  GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options.title.empty() ? (options.directory ? "Open Folder" : "Open File") : options.title.c_str();
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, main_window(), action, nullptr, nullptr);
  GtkFileChooser* as_chooser = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(as_chooser, options.multiple);
  // Local-only, so the chooser hands back files that have local paths for file_path to read.
  gtk_file_chooser_set_local_only(as_chooser, TRUE);
  if (options.default_path) gtk_file_chooser_set_current_folder(as_chooser, options.default_path->c_str());
  for (const DialogFilter& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& extension : f.extensions) {
      gtk_file_filter_add_pattern(filter, extension_glob(extension).c_str());
    }
    gtk_file_chooser_add_filter(as_chooser, filter);  // takes the floating reference
  }
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* pending = new PendingDialog{chooser, std::move(resolver), options.multiple};
  g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

Plugin dialog() {
  return Plugin{"dialog", [](std::string_view command, Invocation& invocation) {
                  if (command != "open") return false;
                  auto options = parse_open_dialog_options(invocation.args_json);
                  if (!options) {
                    invocation.resolver.reject(options.error());
                    return true;
                  }
                  open_dialog(*options, invocation.resolver);
                  return true;
                }};
}

}  // namespace shell::plugins
