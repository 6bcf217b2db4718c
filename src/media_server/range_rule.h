// Which bytes of a file a Range header value asks for, when it asks for one
// range that the file can satisfy.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vellarion_lib::media_server {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // included

  std::uint64_t length() const { return end - start + 1; }
  bool operator==(const ByteRange&) const = default;
};

// The range a value of the form "bytes=<a>-<b>" names in a file of `size`
// bytes, or nothing when the value is unusable and the whole file is sent.
// Several ranges, blanks, other units and unsatisfiable ranges are unusable.
std::optional<ByteRange> usable_range(std::string_view value, std::uint64_t size);

}  // namespace vellarion_lib::media_server
