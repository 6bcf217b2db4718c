// Decodes image files to 8-bit RGBA, the format recognised from the content.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/result.h"

namespace vellarion_lib::commands {

// Rows from the top, four bytes a pixel (red, green, blue, alpha), no padding.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// PNG, JPEG, GIF (its first frame), WebP or TIFF, told apart by their
// signatures; anything else fails. Pictures without alpha come back opaque.
// The error is the decoder's description of the fault.
shell::Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes);

}  // namespace vellarion_lib::commands
