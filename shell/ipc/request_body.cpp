/*
 * Reads a GInputStream into a string whose room grows by doubling from 64 KiB, then trims it to
 * the bytes actually read.
 */
#include "ipc/request_body.h"

#include <algorithm>

namespace shell {

Result<std::string> read_to_end(GInputStream* stream) {
  constexpr std::size_t FIRST_SIZE = 64 * 1024;
  std::string body;
  std::size_t filled = 0;
  for (;;) {
    // Room grows by doubling, so a body of any size costs one pass.
    if (filled == body.size()) body.resize(std::max(FIRST_SIZE, body.size() * 2));
    GError* failure = nullptr;
    // A short read is normal; only n == 0 ends the body, and a negative n discards everything read
    // so far.
    gssize n = g_input_stream_read(stream, body.data() + filled, body.size() - filled, nullptr, &failure);
    if (n < 0) {
      std::string reason = failure != nullptr ? failure->message : "unknown error";
      g_clear_error(&failure);
      return error("The command bridge could not read the request's body: " + reason);
    }
    if (n == 0) {
      body.resize(filled);
      return body;
    }
    filled += static_cast<std::size_t>(n);
  }
}

}  // namespace shell
