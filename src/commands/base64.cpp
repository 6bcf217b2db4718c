/*
 * Decodes strict, padded base64 in the standard alphabet. A 256-entry table built at compile time
 * maps each byte either to its 6-bit value or to a marker. decode_base64 walks the text in groups
 * of four symbols, packs each group into a 24-bit number and emits up to three bytes from it. Only
 * the final group may carry padding, and the unused low bits of its last symbol must be zero.
 * Every failure names the offending character and its offset.
 */
#include "commands/base64.h"

#include <array>
#include <string>

namespace vellarion_lib::commands {

namespace {

// Marks table entries for bytes outside the alphabet. '=' is one of them, so padding that stands
// where a symbol is expected fails the same lookup.
constexpr std::uint8_t NOT_IN_ALPHABET = 0xff;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(NOT_IN_ALPHABET);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> TABLE = make_table();

// Quotes printable, non-blank ASCII and spells any other byte as two hex digits. A space therefore
// reads as "byte 0x20" and a line break as "byte 0x0a".
std::string describe_symbol(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7f) return "'" + std::string(1, c) + "'";
  constexpr char hex[] = "0123456789abcdef";
  return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 0xf];
}

shell::Error invalid_symbol(char c, std::size_t offset) {
  return shell::error("invalid symbol " + describe_symbol(c) + " at offset " + std::to_string(offset));
}

}  // namespace

shell::Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) {
    return shell::error("invalid length " + std::to_string(text.size()) +
                        ": padded base64 has a multiple of 4 characters");
  }
  std::vector<std::uint8_t> out;
  // Four symbols give at most three bytes, and padding only makes the result shorter, so this
  // reservation is an upper bound.
  out.reserve(text.size() / 4 * 3);

  for (std::size_t start = 0; start < text.size(); start += 4) {
    const bool last_group = start + 4 == text.size();
    std::size_t padding = 0;
    if (last_group) {
      // Padding is looked for only in the last group. In "YQ==YWJj" the '=' at offset 2 is
      // therefore treated as an ordinary symbol and rejected as misplaced padding.
      if (text[start + 3] == '=') padding = text[start + 2] == '=' ? 2 : 1;
    }
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4 - padding; ++i) {
      const char c = text[start + i];
      const std::uint8_t value = TABLE[static_cast<unsigned char>(c)];
      if (value == NOT_IN_ALPHABET) {
        if (c == '=') return shell::error("invalid padding at offset " + std::to_string(start + i));
        return invalid_symbol(c, start + i);
      }
      group = (group << 6) | value;
    }
    if (padding > 0) {
      // The last symbol's low bits carry nothing; a canonical encoder leaves
      // them zero, so anything else is another spelling of the same bytes.
      const std::size_t last = start + 3 - padding;
      // For "YQ==", Y=24 and Q=16 pack to 24<<6|16 = 0x610. Q's low four bits are zero, the shift
      // by 12 gives 0x610000, and only its top byte 0x61, 'a', is emitted. With one '=', three
      // symbols hold 18 bits: two bytes plus two spare bits, hence the mask 0x03.
      const std::uint32_t unused_mask = padding == 2 ? 0x0f : 0x03;
      if ((group & unused_mask) != 0) {
        return shell::error("invalid last symbol " + describe_symbol(text[last]) + " at offset " +
                            std::to_string(last) + ": its unused bits are not zero");
      }
      group <<= 6 * padding;
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

}  // namespace vellarion_lib::commands
