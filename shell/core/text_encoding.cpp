/*
 * Turns percent-escaped text into raw bytes, and raw bytes into valid UTF-8. lossy_utf8 walks the
 * input with sequence_at, copying each well-formed sequence and writing one replacement for each
 * ill-formed subpart; sequence_at reports that subpart's length so the walk resumes right after
 * it.
 */
#include "core/text_encoding.h"

#include <cstdint>

namespace shell {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Sequence {
  std::size_t length;  // of the well-formed sequence, or of the maximal ill-formed subpart (at least 1)
  bool valid;
};

// The UTF-8 sequence at the start of `bytes` (not empty).
Sequence sequence_at(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true};
  std::size_t length = 0;
  std::uint8_t low = 0x80;  // allowed range of the second byte
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no over-long forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no over-long forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Continuation bytes and the leads C0, C1 and F5 to FF begin no valid sequence, so each is one
    // ill-formed byte.
    return {1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A truncated tail makes one subpart: E2 82 at the end gives {2, false}, so one replacement
    // covers both bytes.
    if (i >= bytes.size()) return {i, false};
    const std::uint8_t b = byte(i);
    // A mismatch ends the subpart before byte i: E0 80 gives {1, false} because 80 is below A0,
    // and 80 is then replaced on its own.
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return {i, false};
  }
  return {length, true};
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two characters must follow "%", so "%4" at the end is copied as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = sequence_at(bytes);
    if (sequence.valid) {
      out.append(bytes.substr(0, sequence.length));
    } else {
      out.append(REPLACEMENT);
    }
    // The length is at least 1, so each pass shortens `bytes` and the loop ends.
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

}  // namespace shell
