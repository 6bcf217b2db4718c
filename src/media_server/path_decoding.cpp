/*
 * Drops one leading slash, so "//home" becomes "/home", then percent-decodes and repairs the rest
 * into UTF-8.
 */
#include "media_server/path_decoding.h"

#include "core/text_encoding.h"

namespace vellarion_lib::media_server {

std::string decode_request_path(std::string_view target) {
  if (!target.empty() && target.front() == '/') target.remove_prefix(1);
  return shell::lossy_utf8(shell::percent_decode(target));
}

}  // namespace vellarion_lib::media_server
