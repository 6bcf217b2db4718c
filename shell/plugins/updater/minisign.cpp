/*
 * Parses minisign public keys and signature files and checks their Ed25519 signatures with
 * libsodium, over a byte span or a file on disk. The parsers split text with split_lines, check
 * each comment prefix, decode every Base64 record to an exact size, and copy the algorithm, key id
 * and key or signature out of it. Both verifiers run the same steps in order: libsodium set-up,
 * key-id match, the signature over the data (or, for "ED", its BLAKE2b-512 digest), and then the
 * global signature over the signature and trusted comment. The first step that fails gives the
 * error. For "ED", files are hashed in 64 KiB chunks; legacy files are read whole, up to
 * kLegacyMaxFileSize.
 */
#include "plugins/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace shell::minisign {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Each record is 2 algorithm bytes, then an 8-byte key id, then a 32-byte key or a 64-byte
// signature, so 42 and 74 bytes.
constexpr std::size_t kPublicKeyRecordSize = 2 + 8 + 32;
constexpr std::size_t kSignatureRecordSize = 2 + 8 + 64;
constexpr std::size_t kGlobalSignatureSize = 64;
// The configured key is a short file in Base64; anything far longer is not one.
constexpr std::size_t kMaxEncodedKeySize = 4096;
// Used both for hashing "ED" files and for reading legacy files.
constexpr std::size_t kHashChunkSize = 64 * 1024;

Status ensure_sodium() {
  // The static runs sodium_init once and keeps its result. 0 or 1 both mean ready, and a failure
  // is reported again on every later call.
  static const int initialized = sodium_init();
  if (initialized < 0) return error("libsodium could not be initialised");
  return Ok{};
}

// Splits on "\n", drops one "\r" before each "\n" and allows one final
// newline; an empty line anywhere else stays, so that it is rejected later.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  // Trace: "a\nb\n" gives ["a", "b"], because the empty rest after the final newline is dropped.
  // "a\n\n" gives ["a", ""], one line too many for the parsers' exact counts.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    bool last = end == std::string_view::npos;
    std::string_view line = text.substr(start, last ? std::string_view::npos : end - start);
    // Only lines that end in "\n" lose a "\r"; a last line with no newline keeps it.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (last) {
      if (!line.empty()) lines.push_back(line);
      break;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Decodes standard padded Base64; whitespace or anything after the encoded
// text is an error.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view encoded, std::string_view what) {
  // Every 4 characters decode to at most 3 bytes, and 3 more bytes give slack. For example, 56
  // characters get room for 45 bytes.
  std::vector<std::uint8_t> bytes(encoded.size() / 4 * 3 + 3);
  std::size_t decoded = 0;
  const char* end = nullptr;
  int rc = sodium_base642bin(bytes.data(), bytes.size(), encoded.data(), encoded.size(), nullptr, &decoded, &end,
                             sodium_base64_VARIANT_ORIGINAL);
  // With no characters to ignore, the decode stops at any whitespace or stray character, and the
  // end check turns that stop into an error instead of a silent truncation.
  if (rc != 0 || end != encoded.data() + encoded.size()) return error(std::string(what) + " is not valid Base64");
  bytes.resize(decoded);
  return bytes;
}

Result<std::vector<std::uint8_t>> decode_record(std::string_view encoded, std::size_t size, std::string_view what) {
  auto bytes = TRY(decode_base64(encoded, what));
  // Valid Base64 of the wrong length is refused here. For example, a 56-character key record plus
  // "AAAA" decodes to 45 bytes instead of 42.
  if (bytes.size() != size) {
    return error(std::string(what) + " has " + std::to_string(bytes.size()) + " bytes instead of " +
                 std::to_string(size));
  }
  return bytes;
}

// substr clamps, so a text shorter than the prefix compares unequal instead of throwing.
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string_view without_final_newline(std::string_view text) {
  // Strips at most one "\n" and then one "\r", so "x\r\n" becomes "x" while "x\n\n" becomes "x\n".
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Key ids are shown the way minisign prints them: the little-endian number in hex.
std::string key_id_text(const KeyId& id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Bytes are printed from last to first. For example, the id 34 12 00 00 00 00 00 00 prints as
  // "0000000000001234".
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    text += kDigits[*it >> 4];
    text += kDigits[*it & 0x0f];
  }
  return text;
}

Result<PublicKey> parse_public_key_file(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() != 2) return error("the public key must have exactly two lines");
  // Only the prefix is checked; the rest of the comment line is never read.
  if (!starts_with(lines[0], kUntrustedPrefix)) {
    return error("the public key's first line is not an untrusted comment");
  }
  auto record = TRY(decode_record(lines[1], kPublicKeyRecordSize, "the public key record"));
  // Public-key records carry "Ed" whatever algorithm the signatures use. The id sits at bytes 2 to
  // 9 and the key at bytes 10 to 41.
  if (record[0] != 'E' || record[1] != 'd') return error("the public key is not an Ed25519 key");
  PublicKey key;
  std::copy_n(record.begin() + 2, key.key_id.size(), key.key_id.begin());
  std::copy_n(record.begin() + 10, key.key.size(), key.key.begin());
  return key;
}

Status check_key_id(const PublicKey& key, const Signature& signature) {
  // Compared before any cryptography, so a wrong key is reported with both ids rather than as a
  // failed signature.
  if (signature.key_id != key.key_id) {
    return error("the signature was made with another key (key id " + key_id_text(signature.key_id) + ", expected " +
                 key_id_text(key.key_id) + ")");
  }
  return Ok{};
}

Status verify_signed_message(const PublicKey& key, const Signature& signature, const std::uint8_t* message,
                             std::size_t size) {
  if (crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) != 0) {
    return error("the file's signature does not verify");
  }
  return Ok{};
}

Status verify_global_signature(const PublicKey& key, const Signature& signature) {
  // The signed message is the 64 signature bytes followed directly by the trusted comment bytes,
  // with no separator.
  std::vector<std::uint8_t> signed_part(signature.signature.begin(), signature.signature.end());
  signed_part.insert(signed_part.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_part.data(), signed_part.size(),
                                  key.key.data()) != 0) {
    return error("the signature of the trusted comment does not verify");
  }
  return Ok{};
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

Result<File> open_file(const std::filesystem::path& path) {
  // Opened in binary mode, so the bytes hashed or read are exactly the file's bytes. fclose runs
  // when the File goes out of scope.
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return error("cannot open " + path.string());
  return file;
}

Result<std::array<std::uint8_t, crypto_generichash_BYTES_MAX>> hash_file(const std::filesystem::path& path) {
  File file = TRY(open_file(path));
  crypto_generichash_state state;
  // Unkeyed BLAKE2b with a 64-byte output, the same settings verify_bytes uses, so a file and a
  // span with equal bytes get equal digests.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<std::uint8_t> chunk(kHashChunkSize);
  while (true) {
    std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    crypto_generichash_update(&state, chunk.data(), got);
    // A short read ends the loop, whether at end of file or on an error, and ferror below tells
    // the two apart. A size that is an exact multiple of the chunk ends with a harmless zero-byte
    // update.
    if (got < chunk.size()) break;
  }
  if (std::ferror(file.get())) return error("cannot read " + path.string());
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

Result<std::vector<std::uint8_t>> read_small_file(const std::filesystem::path& path) {
  std::error_code ec;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return error("cannot read " + path.string() + ": " + ec.message());
  // Checked before opening, so an oversized file is refused without reading any of it.
  if (size > kLegacyMaxFileSize) return error("legacy (\"Ed\") signatures are not accepted for files this large");
  File file = TRY(open_file(path));
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> chunk(kHashChunkSize);
  while (true) {
    std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    // Checked again while reading, in case the file grew after file_size reported its size.
    if (bytes.size() > kLegacyMaxFileSize) {
      return error("legacy (\"Ed\") signatures are not accepted for files this large");
    }
    if (got < chunk.size()) break;
  }
  if (std::ferror(file.get())) return error("cannot read " + path.string());
  return bytes;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text_or_base64) {
  std::string_view encoded = without_final_newline(text_or_base64);
  // A newline left after dropping one final newline, or the comment prefix, marks the file form.
  // The original text is passed on, so split_lines deals with the final newline and with CRLF.
  if (encoded.find('\n') != std::string_view::npos || starts_with(encoded, "untrusted comment:")) {
    return parse_public_key_file(text_or_base64);
  }
  if (encoded.empty()) return error("the public key is empty");
  // Checked before decoding, so an overlong configured value is never decoded.
  if (encoded.size() > kMaxEncodedKeySize) return error("the public key is too long");
  auto file = TRY(decode_base64(encoded, "the public key"));
  // The decoded bytes go through the file parser, so the configured form fails with the same
  // messages as a key file.
  return parse_public_key_file(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

Result<Signature> parse_signature(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() != 4) return error("the signature must have exactly four lines");
  if (!starts_with(lines[0], kUntrustedPrefix)) {
    return error("the signature's first line is not an untrusted comment");
  }
  auto record = TRY(decode_record(lines[1], kSignatureRecordSize, "the signature record"));
  if (!starts_with(lines[2], kTrustedPrefix)) return error("the signature's third line is not a trusted comment");
  auto global = TRY(decode_record(lines[3], kGlobalSignatureSize, "the global signature"));

  Signature signature;
  // The algorithm is checked only after all four lines have passed, so prefix, Base64 and size
  // errors come first. Only "Ed" and "ED" are accepted, and case matters.
  if (record[0] == 'E' && record[1] == 'd') {
    signature.algorithm = Algorithm::Legacy;
  } else if (record[0] == 'E' && record[1] == 'D') {
    signature.algorithm = Algorithm::Prehashed;
  } else {
    return error("the signature uses an unknown algorithm");
  }
  std::copy_n(record.begin() + 2, signature.key_id.size(), signature.key_id.begin());
  std::copy_n(record.begin() + 10, signature.signature.size(), signature.signature.begin());
  // Taken from a line that split_lines ended at a newline, so the comment holds no "\n". It is
  // exactly the text the global signature covers.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy(global.begin(), global.end(), signature.global_signature.begin());
  return signature;
}

Status verify_bytes(const PublicKey& key, const Signature& signature, std::span<const std::uint8_t> data) {
  TRY(ensure_sodium());
  TRY(check_key_id(key, signature));
  // The "ED" digest is computed in memory over the whole span, matching what hash_file gives for
  // the same bytes.
  if (signature.algorithm == Algorithm::Prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    TRY(verify_signed_message(key, signature, digest.data(), digest.size()));
  } else {
    TRY(verify_signed_message(key, signature, data.data(), data.size()));
  }
  return verify_global_signature(key, signature);
}

Status verify_file(const PublicKey& key, const Signature& signature, const std::filesystem::path& file) {
  TRY(ensure_sodium());
  TRY(check_key_id(key, signature));
  if (signature.algorithm == Algorithm::Prehashed) {
    // "ED" files are hashed chunk by chunk, while legacy ones must be read whole, so the size
    // limit applies only to legacy signatures.
    auto digest = TRY(hash_file(file));
    TRY(verify_signed_message(key, signature, digest.data(), digest.size()));
  } else {
    auto bytes = TRY(read_small_file(file));
    TRY(verify_signed_message(key, signature, bytes.data(), bytes.size()));
  }
  return verify_global_signature(key, signature);
}

}  // namespace shell::minisign
