// Bytes from the kernel's random source, for ids and temporary names.
#pragma once

#include <cstdint>
#include <span>

#include "core/result.h"

namespace shell {

// Fills `out` from getrandom(2), else /dev/urandom. The error is the
// system's text.
shell::Status fill_random(std::span<std::uint8_t> out);

}  // namespace shell
