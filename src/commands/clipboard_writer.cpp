/*
 * Puts an RGBA picture on the GTK clipboard from a worker thread. Whether the main loop runs is
 * judged by trying to take the default main context. All GTK calls are posted to the main thread
 * with run_on_main_and_wait, whose wait keeps the captured locals alive. The clipboard holds a
 * reference to a pixbuf: provide_image serves each paste request from it, and release_image drops
 * it when GTK calls it.
 */
#include "commands/clipboard_writer.h"

#include <gtk/gtk.h>

#include <limits>

#include "core/main_thread.h"

namespace vellarion_lib::commands {

namespace {

// The main loop owns the default context while it runs; work posted to it
// would otherwise wait for ever.
bool main_loop_is_running() {
  GMainContext* context = g_main_context_default();
  // Acquiring succeeds when no other thread holds the context, so it is released at once and the
  // loop is judged stopped. A failure means another thread owns the context.
  if (g_main_context_acquire(context)) {
    g_main_context_release(context);
    return false;
  }
  return true;
}

std::string display_problem() {
  if (gdk_display_get_default() == nullptr) return "no display is open";
  if (gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD) == nullptr) {
    return "the display has no clipboard";
  }
  return {};
}

// Destroy function for the pixbuf's pixels, which were copied with g_memdup2.
void free_pixels(guchar* pixels, gpointer) { g_free(pixels); }

void provide_image(GtkClipboard*, GtkSelectionData* selection, guint, gpointer pixbuf) {
  gtk_selection_data_set_pixbuf(selection, GDK_PIXBUF(pixbuf));
}

void release_image(GtkClipboard*, gpointer pixbuf) { g_object_unref(pixbuf); }

}  // namespace

std::string clipboard_unavailable_reason() {
  if (!main_loop_is_running()) return "the GTK main loop is not running";
  std::string reason;
  shell::run_on_main_and_wait([&] { reason = display_problem(); });
  return reason;
}

shell::Status set_clipboard_image(const RgbaImage& image) {
  // Keeps width * 4, the rowstride passed to GDK as an int, from overflowing. The size check then
  // makes the pixbuf read exactly the pixels given, for example 24 bytes for 3 x 2.
  constexpr auto max_side = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return shell::error("the picture's size does not match its pixels");
  }
  if (!main_loop_is_running()) return shell::error("the GTK main loop is not running");

  std::string failure;
  shell::run_on_main_and_wait([&] {
    if (failure = display_problem(); !failure.empty()) return;
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
    // The pixels are copied because the pixbuf outlives this call; it lasts as long as the
    // clipboard holds it.
    auto* pixels = static_cast<guchar*>(g_memdup2(image.pixels.data(), image.pixels.size()));
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                 static_cast<int>(image.height), static_cast<int>(image.width * 4),
                                                 free_pixels, nullptr);
    // Offered in every image type GTK can write (PNG first); the clipboard
    // holds the picture and serves it for as long as this program owns the
    // selection.
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_image_targets(list, 0, TRUE);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    gtk_target_list_unref(list);
    const bool owned = gtk_clipboard_set_with_data(clipboard, targets, static_cast<guint>(count), provide_image,
                                                   release_image, pixbuf);
    gtk_target_table_free(targets, count);
    // Without ownership, the pixbuf's reference is dropped here.
    if (!owned) {
      g_object_unref(pixbuf);
      failure = "ownership of the clipboard selection could not be taken";
      return;
    }
    // A null target list asks that every offered form be stored. gtk_clipboard_store then hands
    // the picture to a clipboard manager if one runs.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
  });
  if (!failure.empty()) return shell::error(failure);
  return shell::Ok{};
}

}  // namespace vellarion_lib::commands
