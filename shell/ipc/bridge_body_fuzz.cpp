// libFuzzer target for the bridge's reading of a request's body, the part of
// it that runs without a page: the body read to its end from a stream that
// hands it over in pieces of any size, and may fail after them. The input is
// [fail flag][piece count n][n piece lengths][payload]: the body must come
// back byte for byte, or the read fail with the stream's reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ipc/request_body.h"
#include "ipc/scripted_stream.h"

using namespace shell;

namespace {

void check_request_body(bool fail, const std::vector<std::size_t>& lengths, const std::string& payload) {
  testing::StreamScript script;
  std::size_t at = 0;
  for (std::size_t length : lengths) {
    script.pieces.push_back(payload.substr(at, length));
    at += script.pieces.back().size();
  }
  script.pieces.push_back(payload.substr(at));
  if (fail) script.failure = "stream failed";
  GInputStream* stream = testing::scripted_stream_new(script);
  auto body = read_to_end(stream);
  g_object_unref(stream);
  if (fail) {
    if (body.ok() || body.error() != "The command bridge could not read the request's body: stream failed") {
      __builtin_trap();
    }
  } else if (!body.ok() || *body != payload) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  bool fail = (data[0] & 1) != 0;
  std::size_t count = data[1];
  if (size < 2 + count) return 0;
  std::vector<std::size_t> lengths(data + 2, data + 2 + count);
  std::string payload(reinterpret_cast<const char*>(data + 2 + count), size - 2 - count);
  check_request_body(fail, lengths, payload);
  return 0;
}
