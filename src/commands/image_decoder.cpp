/*
 * Decodes PNG, JPEG, GIF, WebP and TIFF to tightly packed 8-bit RGBA with gdk-pixbuf. The format
 * is chosen from the leading bytes, and a loader of just that type is fed the whole buffer and
 * closed. Its picture must be 8-bit RGB; it gets an opaque alpha channel if it has none and is
 * copied row by row into the result. GObjectPtr unrefs its object on every return path, and
 * take_gerror turns a GError into the error text and frees it.
 */
#include "commands/image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace vellarion_lib::commands {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature, std::size_t offset = 0) {
  // The length check comes first, so short input fails the match instead of reading past its end.
  // The six bytes "GIF89a" are just enough for the GIF test.
  if (bytes.size() < offset + signature.size()) return false;
  return std::memcmp(bytes.data() + offset, signature.data(), signature.size()) == 0;
}

// The gdk-pixbuf loader for the content's format; only these formats are
// accepted, whatever other loaders are installed.
const char* loader_for(std::span<const std::uint8_t> bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv)) return "png";
  if (starts_with(bytes, "\xff\xd8\xff"sv)) return "jpeg";
  if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return "gif";
  // RIFF must be at offset 0 and WEBP at offset 8; the four bytes between them are not examined.
  if (starts_with(bytes, "RIFF"sv) && starts_with(bytes, "WEBP"sv, 8)) return "webp";
  // The sv literals keep the embedded NUL, so all four bytes are compared.
  if (starts_with(bytes, "II*\0"sv) || starts_with(bytes, "MM\0*"sv)) return "tiff";
  return nullptr;
}

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

shell::Error take_gerror(GError* gerror, const char* fallback) {
  std::string message = gerror != nullptr && gerror->message != nullptr ? gerror->message : fallback;
  if (gerror != nullptr) g_error_free(gerror);
  return shell::error(std::move(message));
}

}  // namespace

shell::Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return shell::error("the file is empty");
  const char* format = loader_for(bytes);
  if (format == nullptr) return shell::error("the image format could not be recognised (PNG, JPEG, GIF, WebP or TIFF)");

  GError* gerror = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(format, &gerror));
  if (!loader) return take_gerror(gerror, "no decoder for this format is installed");

  // The loader takes the bytes in pieces its size type can hold.
  std::span<const std::uint8_t> rest = bytes;
  while (!rest.empty()) {
    // Pieces are at most 2^30 bytes, so a 2.5 GiB buffer goes in as 1 GiB, 1 GiB and 0.5 GiB.
    const std::size_t piece = std::min<std::size_t>(rest.size(), 1u << 30);
    if (!gdk_pixbuf_loader_write(loader.get(), rest.data(), piece, &gerror)) {
      GError* ignored = nullptr;
      // The loader is closed before it is released, and the close error is dropped so that the
      // write's reason is the one reported.
      gdk_pixbuf_loader_close(loader.get(), &ignored);
      if (ignored != nullptr) g_error_free(ignored);
      return take_gerror(gerror, "the image data is corrupt");
    }
    rest = rest.subspan(piece);
  }
  if (!gdk_pixbuf_loader_close(loader.get(), &gerror)) return take_gerror(gerror, "the image data is incomplete");

  GdkPixbuf* decoded = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (decoded == nullptr) return shell::error("the image holds no picture");
  if (gdk_pixbuf_get_bits_per_sample(decoded) != 8 || gdk_pixbuf_get_colorspace(decoded) != GDK_COLORSPACE_RGB) {
    return shell::error("unsupported pixel format");
  }
  GObjectPtr<GdkPixbuf> rgba(gdk_pixbuf_get_has_alpha(decoded) ? GDK_PIXBUF(g_object_ref(decoded))
                                                               : gdk_pixbuf_add_alpha(decoded, FALSE, 0, 0, 0));
  if (!rgba || gdk_pixbuf_get_n_channels(rgba.get()) != 4)
    return shell::error("the picture could not be converted to RGBA");

  const int width = gdk_pixbuf_get_width(rgba.get());
  const int height = gdk_pixbuf_get_height(rgba.get());
  const int stride = gdk_pixbuf_get_rowstride(rgba.get());
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
  // Rows are copied one by one because the rowstride can exceed width * 4. With width 3 and stride
  // 16, the 12 pixel bytes of each row are kept and the last 4 skipped.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;

  RgbaImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.resize(row_bytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.pixels.data() + row_bytes * static_cast<std::size_t>(y),
                pixels + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), row_bytes);
  }
  return image;
}

}  // namespace vellarion_lib::commands
