/*
 * Produces minisign-format key files and signatures in memory with libsodium.
 * generate_minisign_keys packs a random key id and an Ed25519 key pair into a public record and an
 * unencrypted secret record, each Base64-encoded under an untrusted comment line. minisign_sign
 * decodes the second line of that secret file, signs the BLAKE2b-512 hash of the data, then signs
 * that signature together with the trusted comment, giving a four-line signature file.
 */
#include "minisign_signer.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace vellarion_test {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The secret-key record: algorithm, key-derivation and checksum algorithms,
// salt and limits (all zero: not encrypted), key id, secret key, checksum.
constexpr std::size_t kSecretRecordSize = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;
// The key id sits past the three 2-byte algorithm fields, the 32-byte salt and the two 8-byte
// limits, at offset 54; the secret key follows at 62 and the checksum at 126, ending at 158.
constexpr std::size_t kKeyIdOffset = 2 + 2 + 2 + 32 + 8 + 8;

void init() {
  // A function-local static runs sodium_init only on the first call.
  static const int ready = sodium_init();
  (void)ready;
}

std::string base64(const std::uint8_t* data, std::size_t size) {
  std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  // ENCODED_LEN counts a terminating NUL, so 3 bytes give 5, leaving 4 characters.
  text.pop_back();  // the terminating NUL
  return text;
}

std::string base64(const Bytes& bytes) { return base64(bytes.data(), bytes.size()); }

shell::Result<Bytes> unbase64(std::string_view text) {
  // Decoded output is never longer than its text; with no end pointer, any character that does not
  // decode fails the call.
  Bytes bytes(text.size());
  std::size_t size = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &size, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return shell::error("the secret key is not valid Base64");
  }
  bytes.resize(size);
  return bytes;
}

std::string key_id_hex(const std::uint8_t* id) {
  char text[17];
  std::uint64_t n = 0;
  // The bytes are read as little-endian, so the last byte becomes the leading hex digits:
  // {01,00,...,00} prints 0000000000000001.
  for (std::size_t i = 8; i-- > 0;) n = n << 8 | id[i];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(n));
  return text;
}

std::string second_line(std::string_view file) {
  std::size_t start = file.find('\n');
  // With no newline this yields an empty line, which then fails the record size check.
  if (start == std::string_view::npos) return {};
  std::string_view rest = file.substr(start + 1);
  return std::string(rest.substr(0, rest.find('\n')));
}

}  // namespace

MinisignKeyPair generate_minisign_keys() {
  init();
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secret_key{};
  randombytes_buf(key_id.data(), key_id.size());
  crypto_sign_keypair(public_key.data(), secret_key.data());

  Bytes public_record{'E', 'd'};
  public_record.insert(public_record.end(), key_id.begin(), key_id.end());
  public_record.insert(public_record.end(), public_key.begin(), public_key.end());

  Bytes secret_record{'E', 'd', 0, 0, 'B', '2'};
  // Zero-fills the salt and both limits up to the key id.
  secret_record.resize(kKeyIdOffset, 0);
  secret_record.insert(secret_record.end(), key_id.begin(), key_id.end());
  secret_record.insert(secret_record.end(), secret_key.begin(), secret_key.end());
  Bytes checked{'E', 'd'};
  checked.insert(checked.end(), key_id.begin(), key_id.end());
  checked.insert(checked.end(), secret_key.begin(), secret_key.end());
  std::array<std::uint8_t, 32> checksum{};
  // The checksum is a 32-byte BLAKE2b hash of the algorithm, key id and secret key, appended last.
  crypto_generichash(checksum.data(), checksum.size(), checked.data(), checked.size(), nullptr, 0);
  secret_record.insert(secret_record.end(), checksum.begin(), checksum.end());

  std::string id = key_id_hex(key_id.data());
  return {"untrusted comment: minisign public key " + id + "\n" + base64(public_record) + "\n",
          "untrusted comment: minisign secret key " + id + " (unencrypted)\n" + base64(secret_record) + "\n"};
}

std::string minisign_public_key_base64(const MinisignKeyPair& keys) {
  // Encodes the whole file text, comment line included.
  return base64(reinterpret_cast<const std::uint8_t*>(keys.public_key_file.data()), keys.public_key_file.size());
}

shell::Result<std::string> minisign_sign(std::string_view secret_key_file, std::string_view data,
                                         std::string_view trusted_comment) {
  init();
  Bytes record = TRY(unbase64(second_line(secret_key_file)));
  // The size check keeps key_id and secret_key below inside the record.
  if (record.size() != kSecretRecordSize || record[0] != 'E' || record[1] != 'd' || record[2] != 0 || record[3] != 0) {
    return shell::error("not an unencrypted minisign secret key");
  }
  const std::uint8_t* key_id = record.data() + kKeyIdOffset;
  const std::uint8_t* secret_key = key_id + 8;

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                     nullptr, 0);
  std::array<std::uint8_t, crypto_sign_BYTES> signature{};
  // Signs the 64-byte hash, not the data, as the ED tag declares.
  crypto_sign_detached(signature.data(), nullptr, digest.data(), digest.size(), secret_key);

  Bytes signature_record{'E', 'D'};
  signature_record.insert(signature_record.end(), key_id, key_id + 8);
  signature_record.insert(signature_record.end(), signature.begin(), signature.end());

  Bytes global_message(signature.begin(), signature.end());
  global_message.insert(global_message.end(), trusted_comment.begin(), trusted_comment.end());
  std::array<std::uint8_t, crypto_sign_BYTES> global{};
  // This signature covers the data signature followed by the trusted comment, binding the two
  // together.
  crypto_sign_detached(global.data(), nullptr, global_message.data(), global_message.size(), secret_key);

  return "untrusted comment: signature from minisign secret key\n" + base64(signature_record) +
         "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64(global.data(), global.size()) + "\n";
}

}  // namespace vellarion_test
