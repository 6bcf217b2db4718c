/*
 * Makes a random version 4 UUID: it fills 16 random bytes, sets the version and variant bits, and
 * writes the bytes as lower-case hex in 8-4-4-4-12 groups.
 */
#include "commands/uuid.h"

#include <array>
#include <cstdint>

#include "core/random_bytes.h"

namespace vellarion_lib::commands {

shell::Result<std::string> random_uuid_v4() {
  std::array<std::uint8_t, 16> bytes{};
  TRY(shell::fill_random(bytes));
  // The high nibble of byte 6 becomes 4, so the third group starts with "4".
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // The top two bits of byte 8 become 10, so the fourth group starts with 8, 9, a or b.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

  constexpr char hex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 hex digits, 36
    // characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += hex[bytes[i] >> 4];
    text += hex[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace vellarion_lib::commands
