/*
 * Tests decode_image on fixtures. PNG, TIFF, JPEG, BMP and ICO are made by gdk-pixbuf's own saver
 * from small pixel arrays, and GIF and WebP come from fixed byte tables. Lossless formats must
 * return the exact bytes and JPEG must come within a tolerance. Anything outside the accepted
 * formats, or cut short, must fail with a non-empty error.
 */
#include "commands/image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vellarion_lib::commands {
namespace {

// 2 x 2 pixels: red, green / blue, white at half opacity.
const std::vector<std::uint8_t> PIXELS = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
// The same as PIXELS but with the last pixel fully opaque, which is what pictures saved without
// alpha decode to.
const std::vector<std::uint8_t> OPAQUE_PIXELS = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// The same picture as a GIF (4-colour palette, no transparency) ...
const std::vector<std::uint8_t> GIF = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf1,
                                       0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff,
                                       0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02,
                                       0x00, 0x00, 0x02, 0x04, 0x04, 0x43, 0x71, 0x05, 0x00, 0x3b};
// ... and as a lossless WebP with its alpha.
const std::vector<std::uint8_t> WEBP = {
    0x52, 0x49, 0x46, 0x46, 0x30, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c, 0x23, 0x00, 0x00,
    0x00, 0x2f, 0x01, 0x40, 0x00, 0x10, 0x1f, 0x20, 0x10, 0x48, 0xde, 0x1f, 0x3a, 0x8d, 0xf9, 0x17, 0x10, 0x14, 0xfc,
    0x1f, 0x9d, 0x80, 0xa0, 0xe8, 0xba, 0xe5, 0x22, 0x66, 0x0f, 0xc2, 0x0d, 0x18, 0x22, 0xfa, 0x1f, 0x02, 0x00};

// The picture encoded by gdk-pixbuf's own saver for `format`.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& pixels, int width, int height, bool alpha,
                                 const char* format) {
  std::vector<std::uint8_t> packed;
  // When alpha is false, each 4-byte pixel is repacked to 3 bytes and its alpha byte dropped.
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    packed.insert(packed.end(), pixels.begin() + static_cast<long>(i),
                  pixels.begin() + static_cast<long>(i) + (alpha ? 4 : 3));
  }
  const int channels = alpha ? 4 : 3;
  // The pixbuf borrows packed without a destroy function, so it is unreffed before packed goes out
  // of scope.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(packed.data(), GDK_COLORSPACE_RGB, alpha, 8, width, height,
                                               width * channels, nullptr, nullptr);
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    ADD_FAILURE() << format << ": " << (error ? error->message : "?");
    if (error) g_error_free(error);
    // The empty result makes the calling test fail as well, since decode_image refuses empty
    // input.
    return {};
  }
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  return bytes;
}

TEST(DecodeImage, LosslessFormatsGiveTheExactPixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A reference is enough here because the expected vectors are globals that outlive the cases.
    const std::vector<std::uint8_t>& expected;
  };
  // Encodings without alpha decode with alpha 255 added, so those cases and the GIF expect
  // OPAQUE_PIXELS, while the WebP keeps its half-transparent pixel.
  const Case cases[] = {
      {"png", encode(PIXELS, 2, 2, true, "png"), PIXELS},
      {"png without alpha", encode(PIXELS, 2, 2, false, "png"), OPAQUE_PIXELS},
      {"tiff", encode(OPAQUE_PIXELS, 2, 2, false, "tiff"), OPAQUE_PIXELS},
      {"gif", GIF, OPAQUE_PIXELS},
      {"webp", WEBP, PIXELS},
  };
  for (const auto& c : cases) {
    auto image = decode_image(c.bytes);
    ASSERT_TRUE(image.ok()) << c.name << ": " << image.error();
    EXPECT_EQ(image->width, 2u) << c.name;
    EXPECT_EQ(image->height, 2u) << c.name;
    EXPECT_EQ(image->pixels, c.expected) << c.name;
  }
}

TEST(DecodeImage, JpegComesBackOpaqueAndClose) {
  std::vector<std::uint8_t> orange;
  // A uniform 16 x 8 colour keeps JPEG's loss small. Every byte, alpha included, must come within
  // 6 of the source.
  for (int i = 0; i < 16 * 8; ++i) orange.insert(orange.end(), {240, 120, 20, 255});
  auto image = decode_image(encode(orange, 16, 8, false, "jpeg"));
  ASSERT_TRUE(image.ok()) << image.error();
  ASSERT_EQ(image->width, 16u);
  ASSERT_EQ(image->height, 8u);
  ASSERT_EQ(image->pixels.size(), orange.size());
  for (std::size_t i = 0; i < orange.size(); ++i) {
    EXPECT_NEAR(image->pixels[i], orange[i], 6) << "byte " << i;
  }
}

TEST(DecodeImage, RefusesOtherContent) {
  const std::string text = "not an image at all";
  auto cut_png = encode(PIXELS, 2, 2, true, "png");
  // Cut to 30 bytes, the PNG keeps its signature, so the png loader is chosen and must fail on the
  // truncated data.
  cut_png.resize(30);
  // BMP and ICO come from gdk-pixbuf's saver but match none of the five signatures. The bare GIF
  // signature passes the format check and must then fail in the loader.
  const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
      {"empty", {}},
      {"text", std::vector<std::uint8_t>(text.begin(), text.end())},
      {"bmp", encode(PIXELS, 2, 2, true, "bmp")},
      {"ico", encode(PIXELS, 2, 2, true, "ico")},
      {"svg", std::vector<std::uint8_t>({'<', 's', 'v', 'g', '/', '>'})},
      {"cut png", cut_png},
      {"gif signature only", {'G', 'I', 'F', '8', '9', 'a'}},
  };
  for (const auto& [name, bytes] : cases) {
    auto image = decode_image(bytes);
    ASSERT_FALSE(image.ok()) << name;
    EXPECT_FALSE(image.error().empty()) << name;
  }
}

}  // namespace
}  // namespace vellarion_lib::commands
