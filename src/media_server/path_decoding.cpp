#include "media_server/path_decoding.h"

#include <cstdint>

namespace vellarion_lib::media_server {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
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

// Length of the valid UTF-8 sequence at the start of `bytes`, or, when it is
// invalid, minus the length of its maximal invalid prefix (at least 1).
int sequence_length(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  int length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    auto at = static_cast<std::size_t>(i);
    if (at >= bytes.size()) return -i;
    std::uint8_t b = byte(at);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return -i;
  }
  return length;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    int length = sequence_length(bytes);
    auto taken = static_cast<std::size_t>(length < 0 ? -length : length);
    if (length > 0) {
      out.append(bytes.substr(0, taken));
    } else {
      out.append(replacement);
    }
    bytes.remove_prefix(taken);
  }
  return out;
}

std::string decode_request_path(std::string_view target) {
  if (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return to_valid_utf8(percent_decode(target));
}

}  // namespace vellarion_lib::media_server
