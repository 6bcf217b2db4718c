// Strict base64 (standard alphabet): padding required, only the canonical
// spelling of each byte string is accepted.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vellarion_lib::commands {

// Fails, with a description of the first fault, on a length that is not a
// multiple of four, a character outside the alphabet (blanks and line breaks
// included), misplaced padding, or unused bits of the last symbol that are
// not zero.
shell::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace vellarion_lib::commands
