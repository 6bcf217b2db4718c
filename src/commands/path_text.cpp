/*
 * Turns arbitrary bytes into well-formed UTF-8. lossy_utf8 walks the input and asks
 * sequence_length, at each position, how many bytes the next unit spans and whether they form a
 * valid sequence. It then copies valid units unchanged and writes one REPLACEMENT for each
 * ill-formed unit.
 */
#include "commands/path_text.h"

namespace vellarion_lib::commands {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or of its maximal ill-formed
// prefix (at least 1) when `valid` comes back false.
std::size_t sequence_length(std::string_view s, std::size_t i, bool& valid) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  valid = false;
  if (lead < 0x80) {
    valid = true;
    return 1;
  }
  std::size_t needed = 0;
  // Narrowed per lead byte: E0 and F0 raise the floor against over-long forms, and F4 lowers the
  // ceiling so nothing passes the Unicode range.
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Bytes 80 to C1 and F5 to FF never start a sequence, so each is a one-byte fault: C0 AF gives
    // two replacements.
    return 1;
  }
  std::size_t length = 1;
  for (std::size_t k = 0; k < needed; ++k) {
    // A sequence cut by the end is one fault of the bytes seen: "end\xF0\x9F" ends in a single
    // replacement.
    if (i + length >= s.size()) return length;
    const unsigned char next = byte(i + length);
    const unsigned char lo = k == 0 ? low : 0x80;
    const unsigned char hi = k == 0 ? high : 0xBF;
    // The mismatching byte is not consumed, so it starts the next unit: "a\xE2\x82z" gives a, one
    // replacement, z.
    if (next < lo || next > hi) return length;
    ++length;
  }
  valid = true;
  return length;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    bool valid = false;
    std::size_t length = sequence_length(bytes, i, valid);
    if (valid) {
      out.append(bytes.substr(i, length));
    } else {
      out.append(REPLACEMENT);
    }
    i += length;
  }
  return out;
}

}  // namespace vellarion_lib::commands
