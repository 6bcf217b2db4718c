// Release signing for tests: minisign-compatible key pairs (the secret key
// stored unencrypted) and prehashed ("ED") signatures, made with libsodium.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace vellarion_test {

struct MinisignKeyPair {
  std::string public_key_file;  // two lines: untrusted comment, key record
  std::string secret_key_file;  // two lines: untrusted comment, key record
};

MinisignKeyPair generate_minisign_keys();

// The Base64 of the public-key file: the form the build setting takes.
std::string minisign_public_key_base64(const MinisignKeyPair& keys);

// The signature file for `data`.
shell::Result<std::string> minisign_sign(std::string_view secret_key_file, std::string_view data,
                                         std::string_view trusted_comment);

}  // namespace vellarion_test
