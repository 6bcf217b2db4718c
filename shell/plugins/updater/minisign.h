// Checks minisign signatures (Ed25519 via libsodium) on downloaded update
// archives. No GTK: the updater plugin calls it, its tests run headless.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class Algorithm {
  Legacy,     // "Ed": Ed25519 over the file's bytes
  Prehashed,  // "ED": Ed25519 over the file's BLAKE2b-512 digest
};

struct Signature {
  Algorithm algorithm = Algorithm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Legacy signatures need the whole file in memory, so larger files are refused.
inline constexpr std::uintmax_t kLegacyMaxFileSize = 256u * 1024u * 1024u;

// Accepts the two-line public-key file, or the Base64 of that file (the form
// the configuration holds).
Result<PublicKey> parse_public_key(std::string_view text_or_base64);

// Accepts the four-line signature file.
Result<Signature> parse_signature(std::string_view text);

// Succeeds only if the signature was made with `key` over `data` and its
// trusted comment is signed too.
Status verify_bytes(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data);

// Same, over a file's contents; "ED" signatures are checked without reading
// the file into memory.
Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file);

}  // namespace shell::minisign
