// libFuzzer target for the minisign parsers: any text as a public key (both
// forms) and as a signature file. A parsed signature's trusted comment must be
// a single line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plugins/updater/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto key = shell::minisign::parse_public_key(text);
  if (!key.ok() && key.error().empty()) __builtin_trap();
  auto signature = shell::minisign::parse_signature(text);
  if (signature.ok()) {
    if (signature->trusted_comment.find('\n') != std::string::npos) __builtin_trap();
  } else if (signature.error().empty()) {
    __builtin_trap();
  }
  return 0;
}
