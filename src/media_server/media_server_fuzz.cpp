// libFuzzer entry for the parsers that read request input: the head parser,
// the path decoding and the range rule. See docs/fuzzing.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/text_encoding.h"
#include "media_server/http_request_parser.h"
#include "media_server/path_decoding.h"
#include "media_server/range_rule.h"

using namespace vellarion_lib::media_server;

namespace {

void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first eight bytes, when there are that many, give the file size for
  // the range rule; all of the input is also a target, a head and a value.
  std::uint64_t file_size = 100;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size >= 8) {
    std::memcpy(&file_size, data, 8);
    text.remove_prefix(8);
  }

  std::string decoded = decode_request_path(text);
  // Decoded paths are always valid UTF-8: repairing them changes nothing.
  require(shell::lossy_utf8(decoded) == decoded);

  if (auto range = usable_range(text, file_size)) {
    require(range->start <= range->end);
    require(range->end < file_size);
  }

  if (auto end = find_head_end(text)) {
    require(*end <= text.size());
    ParsedHead parsed = parse_request_head(text.substr(0, *end));
    if (parsed.request) {
      require(!parsed.request->target.empty());
      require(parsed.request->headers.size() <= kMaxHeaderCount);
    }
  }
  return 0;
}
