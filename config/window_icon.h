// The window's default icon as 8-bit RGBA pixels (generated from icons/32x32.png).
#pragma once

#include <array>
#include <cstdint>

namespace vellarion_config {

inline constexpr int WINDOW_ICON_SIZE = 32;
extern const std::array<std::uint8_t, WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4> WINDOW_ICON_RGBA;

}  // namespace vellarion_config
