/*
 * Turns the value of a Range header into one inclusive byte range within a file, or nothing. Each
 * side of the single dash goes through parse_number, which tells an absent side from a malformed
 * one. usable_range then picks the start-and-end, start-only or suffix form and clamps the result
 * to the file.
 */
#include "media_server/range_rule.h"

#include <algorithm>
#include <limits>

namespace vellarion_lib::media_server {

namespace {

enum class Parsed { empty, number, invalid };

// One or more digits after at most one "+", no larger than 2^64 - 1.
Parsed parse_number(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return Parsed::empty;
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return Parsed::invalid;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return Parsed::invalid;
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Rejects the digit when value * 10 + digit would pass the maximum. For example,
    // 1844674407370955161 followed by 5 fits exactly, while followed by 6 it does not.
    if (value > (max - digit) / 10) return Parsed::invalid;
    value = value * 10 + digit;
  }
  return Parsed::number;
}

}  // namespace

std::optional<ByteRange> usable_range(std::string_view value, std::uint64_t size) {
  constexpr std::string_view unit = "bytes=";
  if (value.substr(0, unit.size()) != unit) return std::nullopt;
  std::string_view rest = value.substr(unit.size());

  auto dash = rest.find('-');
  std::string_view a_text = rest.substr(0, dash);
  std::string_view b_text = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);

  std::uint64_t a = 0;
  std::uint64_t b = 0;
  Parsed a_kind = parse_number(a_text, a);
  Parsed b_kind = parse_number(b_text, b);
  if (a_kind == Parsed::invalid || b_kind == Parsed::invalid) return std::nullopt;
  // Checked only here, after both sides parsed, so that size - 1 below cannot wrap to the maximum.
  if (size == 0) return std::nullopt;

  ByteRange range;
  if (a_kind == Parsed::number) {
    range.start = a;
    range.end = b_kind == Parsed::empty ? size - 1 : std::min(b, size - 1);
  } else if (b_kind == Parsed::number) {
    range.start = b > size ? 0 : size - b;
    range.end = size - 1;
  } else {
    return std::nullopt;
  }
  if (range.start > range.end) return std::nullopt;
  return range;
}

}  // namespace vellarion_lib::media_server
