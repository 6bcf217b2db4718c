/*
 * Reveals a file asynchronously on the main loop. reveal_in_file_manager heap-allocates a
 * PendingReveal and passes it from the session bus lookup to the ShowItems call and on to its
 * reply. Whichever callback ends the chain takes ownership in a unique_ptr and answers the
 * resolver. If the bus cannot be reached or ShowItems fails, the file's parent folder is launched
 * with the default application instead, and only a failure of that launch reaches the page.
 */
#include "plugins/opener/reveal.h"

#include <gio/gio.h>

#include <memory>

namespace shell::plugins {

namespace {

struct PendingReveal {
  std::filesystem::path path;
  std::string shown;
  Resolver resolver;
};

std::string message_of(GError* failure, const char* fallback) {
  std::string message = failure != nullptr && failure->message != nullptr ? failure->message : fallback;
  // Clears the error it was given, so callers must not use or free it afterwards.
  g_clear_error(&failure);
  return message;
}

// Without a file manager on the bus: the folder that holds the file, opened
// the way a folder is opened on this desktop.
void open_containing_folder(const PendingReveal& reveal) {
  std::string folder = file_uri(reveal.path.parent_path());
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(folder.c_str(), nullptr, &failure)) {
    return reveal.resolver.reject("Failed to reveal " + reveal.shown + ": " +
                                  message_of(failure, "no application can open its folder"));
  }
  reveal.resolver.resolve_json("null");
}

void on_shown(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReveal> reveal(static_cast<PendingReveal*>(data));
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
  if (reply == nullptr) {
    // The D-Bus error is dropped. Any failure reported to the page comes from the fallback launch.
    g_clear_error(&failure);  // no file manager answers: fall back
    return open_containing_folder(*reveal);
  }
  g_variant_unref(reply);
  reveal->resolver.resolve_json("null");
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* reveal = static_cast<PendingReveal*>(data);
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &failure);
  if (bus == nullptr) {
    g_clear_error(&failure);
    std::unique_ptr<PendingReveal> owned(reveal);
    return open_containing_folder(*owned);
  }
  std::string uri = file_uri(reveal->path);
  const char* uris[] = {uri.c_str(), nullptr};
  // ShowItems takes the list of URIs and a startup id, here empty. The -1 asks for the default
  // timeout, and ownership of reveal passes to on_shown.
  g_dbus_connection_call(bus, FILE_MANAGER_NAME, FILE_MANAGER_PATH, FILE_MANAGER_NAME, "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_shown,
                         reveal);
  g_object_unref(bus);
}

}  // namespace

std::string file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri != nullptr ? uri : "";
  g_free(uri);
  return out;
}

void reveal_in_file_manager(const std::filesystem::path& path, const std::string& shown, Resolver resolver) {
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, new PendingReveal{path, shown, std::move(resolver)});
}

}  // namespace shell::plugins
