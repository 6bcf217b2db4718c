/*
 * Decides whether a URL may be opened. Any byte at or below space, or equal to DEL, refuses it at
 * once. Otherwise only the scheme is lower-cased, and the result is matched against each wildcard
 * pattern in turn; the first match returns the normalised URL.
 */
#include "plugins/opener/url_scope.h"

#include <cctype>

#include "core/wildcard.h"

namespace shell {

namespace {

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// "HTTPS://x" → "https://x"; text without a well-formed scheme stays as it is
// (and then matches no pattern with a scheme).
std::string with_lower_case_scheme(std::string_view url) {
  std::string out(url);
  auto colon = out.find(':');
  // A scheme must start with a letter and end before the first colon, so "1x:y" or ":y" is left
  // unchanged.
  if (colon == std::string::npos || colon == 0 || std::isalpha(static_cast<unsigned char>(out[0])) == 0) return out;
  for (std::size_t i = 0; i < colon; ++i) {
    if (!is_scheme_char(out[i])) return out;
  }
  for (std::size_t i = 0; i < colon; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
  return out;
}

}  // namespace

Result<std::string> url_in_scope(const std::vector<std::string>& patterns, std::string_view url) {
  auto refused = [&] { return error("Not allowed to open url " + std::string(url)); };
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return refused();
  }
  std::string normalised = with_lower_case_scheme(url);
  for (const std::string& pattern : patterns) {
    if (wildcard_matches(pattern, normalised)) return normalised;
  }
  return refused();
}

}  // namespace shell
