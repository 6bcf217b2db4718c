/*
 * Percent-encodes bytes for request URLs. encode copies each byte its predicate keeps and writes
 * every other byte as '%' plus two upper-case hex digits. The two public functions differ only in
 * the predicate they pass.
 */
#include "commands/percent_encoding.h"

namespace vellarion_lib::commands {

namespace {

bool is_alphanumeric(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool is_unreserved(unsigned char c) { return is_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

void append_escaped(std::string& out, unsigned char c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out += '%';
  // High nibble first, then low: 0x2F becomes "%2F".
  out += HEX[c >> 4];
  out += HEX[c & 0x0F];
}

template <class KeepByte>
std::string encode(std::string_view value, KeepByte keep) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

}  // namespace

std::string encode_path_segment(std::string_view value) {
  // Every byte is escaped here, so ".." becomes "%2E%2E".
  if (value == "." || value == "..") return encode(value, [](unsigned char) { return false; });
  return encode(value, is_unreserved);
}

// Even "-._~" are escaped, and a blank becomes "%20".
std::string encode_query_value(std::string_view value) { return encode(value, is_alphanumeric); }

}  // namespace vellarion_lib::commands
