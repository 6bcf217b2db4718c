/*
 * Tests the minisign parsers and verifiers against keys and signatures built here with libsodium,
 * in the layout minisign writes. Each test gets a fresh temporary home holding a random archive of
 * a little over 3 MiB and a fresh signing key pair. Helpers turn a KeyPair into a public-key file
 * and sign data either as "ED" (over the BLAKE2b-512 digest) or as legacy "Ed" (over the bytes
 * themselves). The cases check that good signatures verify both on disk and in memory, that each
 * altered input fails with the expected message, and that malformed key and signature text is
 * refused by the parsers.
 */
#include "plugins/updater/minisign.h"
#include "temp_home.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace shell::minisign {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string base64(const Bytes& bytes) {
  // The encoded length includes room for a terminating NUL, which pop_back then removes. The
  // output uses the padded original alphabet, as the parser expects.
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

struct KeyPair {
  // The key id is random and has no tie to the key, so a test can give the same id to a different
  // key.
  Bytes key_id = Bytes(8);
  Bytes public_key = Bytes(crypto_sign_PUBLICKEYBYTES);
  Bytes secret_key = Bytes(crypto_sign_SECRETKEYBYTES);

  static KeyPair make() {
    KeyPair pair;
    randombytes_buf(pair.key_id.data(), pair.key_id.size());
    crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
    return pair;
  }

  std::string public_key_file() const {
    Bytes record{'E', 'd'};
    record.insert(record.end(), key_id.begin(), key_id.end());
    record.insert(record.end(), public_key.begin(), public_key.end());
    char id[17];
    // Printed from key_id_number, the same little-endian order key_id_text uses. The whole file is
    // 113 bytes, whose Base64 is the 152 characters the configured-form test expects.
    std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(key_id_number()));
    return std::string("untrusted comment: minisign public key ") + id + "\n" + base64(record) + "\n";
  }

  std::uint64_t key_id_number() const {
    std::uint64_t n = 0;
    // Bytes are read from last to first, so key_id[0] becomes the lowest byte. For example, 01 00
    // 00 00 00 00 00 00 gives 1, printed as "0000000000000001".
    for (std::size_t i = key_id.size(); i-- > 0;) n = n << 8 | key_id[i];
    return n;
  }

  Bytes sign(const Bytes& message) const {
    Bytes signature(crypto_sign_BYTES);
    // A detached Ed25519 signature of 64 bytes, the size the signature records hold.
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_key.data());
    return signature;
  }
};

struct SignOptions {
  bool legacy = false;
  std::string trusted_comment = "timestamp:1765875600\tfile:vellarion.tar.gz";
  // When set, the pointee must outlive the signature_file call; null means the signer's own id is
  // used.
  const Bytes* key_id = nullptr;  // another id to write into the record
};

// Writes a signature file the way minisign does.
std::string signature_file(const KeyPair& signer, const Bytes& data, const SignOptions& options = {}) {
  Bytes signature;
  if (options.legacy) {
    signature = signer.sign(data);
  } else {
    // "ED" signs the unkeyed 64-byte BLAKE2b digest, the same settings the verifier uses.
    Bytes digest(crypto_generichash_BYTES_MAX);
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    signature = signer.sign(digest);
  }
  Bytes record{'E', static_cast<std::uint8_t>(options.legacy ? 'd' : 'D')};
  const Bytes& id = options.key_id ? *options.key_id : signer.key_id;
  record.insert(record.end(), id.begin(), id.end());
  record.insert(record.end(), signature.begin(), signature.end());
  // The global signature covers the data signature followed by the trusted comment, matching what
  // verify_global_signature rebuilds.
  Bytes global_message = signature;
  global_message.insert(global_message.end(), options.trusted_comment.begin(), options.trusted_comment.end());
  return "untrusted comment: signature from minisign secret key\n" + base64(record) +
         "\ntrusted comment: " + options.trusted_comment + "\n" + base64(signer.sign(global_message)) + "\n";
}

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // libsodium must be initialised before randombytes_buf fills the archive below.
    ASSERT_GE(sodium_init(), 0);

    // A few MiB and not a multiple of any chunk size, so hashing is streamed.
    archive_.resize(3 * 1024 * 1024 + 12345);
    randombytes_buf(archive_.data(), archive_.size());
    // Written once per test into the temporary home. Later writes with other names leave it in
    // place.
    archive_path_ = write("vellarion.tar.gz", archive_);
  }
  fs::path write(const std::string& name, const Bytes& bytes) {
    // Writing a name that already exists replaces that file, which lets loops reuse "tampered" and
    // "truncated".
    fs::path path = home_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  PublicKey key(const KeyPair& pair) {
    auto parsed = parse_public_key(pair.public_key_file());
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; the
    // parser's message is recorded with the failure.
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return *parsed;
  }

  Signature signature(const std::string& text) {
    auto parsed = parse_signature(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return *parsed;
  }

  // Declared before home_, which is initialised from it; member order decides this.
  vellarion_test::TempHome temp_home_;
  const fs::path home_ = temp_home_.home();
  Bytes archive_;
  fs::path archive_path_;
  KeyPair signer_ = KeyPair::make();
};

// Each signature is checked through both verify_file and verify_bytes; the tab in the trusted
// comment must come through unchanged.
TEST_F(MinisignTest, GoodSignaturesVerifyForBothAlgorithms) {
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "Ed" : "ED");
    Signature sig = signature(signature_file(signer_, archive_, {.legacy = legacy}));
    EXPECT_EQ(sig.algorithm, legacy ? Algorithm::Legacy : Algorithm::Prehashed);
    EXPECT_EQ(sig.trusted_comment, "timestamp:1765875600\tfile:vellarion.tar.gz");
    Status on_disk = verify_file(key(signer_), sig, archive_path_);
    EXPECT_TRUE(on_disk.ok()) << on_disk.error();
    Status in_memory = verify_bytes(key(signer_), sig, archive_);
    EXPECT_TRUE(in_memory.ok()) << in_memory.error();
  }
}

TEST_F(MinisignTest, ChangedFilesFail) {
  Bytes tampered = archive_;
  // Flipping one bit, or dropping the last byte, leaves the key id and global signature valid, so
  // only the data signature can fail.
  tampered[tampered.size() / 2] ^= 0x01;
  Bytes truncated(archive_.begin(), archive_.end() - 1);
  for (bool legacy : {false, true}) {
    Signature sig = signature(signature_file(signer_, archive_, {.legacy = legacy}));
    for (const auto& [name, bytes] : {std::pair{"tampered", tampered}, std::pair{"truncated", truncated}}) {
      SCOPED_TRACE(std::string(legacy ? "Ed " : "ED ") + name);
      Status on_disk = verify_file(key(signer_), sig, write(name, bytes));
      ASSERT_FALSE(on_disk.ok());
      EXPECT_EQ(on_disk.error(), "the file's signature does not verify");
      Status in_memory = verify_bytes(key(signer_), sig, bytes);
      ASSERT_FALSE(in_memory.ok());
      EXPECT_EQ(in_memory.error(), "the file's signature does not verify");
    }
  }
}

TEST_F(MinisignTest, SignaturesFromOtherKeysFail) {
  KeyPair other = KeyPair::make();
  KeyPair same_id_other_key = KeyPair::make();
  same_id_other_key.key_id = signer_.key_id;
  Bytes other_id = other.key_id;

  struct Case {
    const char* name;
    const KeyPair& trusted;
    std::string signature;
    std::string error;
  };
  const std::string another_key = "the signature was made with another key";
  std::vector<Case> cases = {
      {"another key pair", other, signature_file(signer_, archive_), another_key},
      {"same key id, other key", same_id_other_key, signature_file(signer_, archive_),
       "the file's signature does not verify"},
      {"record names another key id", signer_, signature_file(signer_, archive_, {.key_id = &other_id}), another_key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Status result = verify_file(key(c.trusted), signature(c.signature), archive_path_);
    ASSERT_FALSE(result.ok());
    // Only the prefix is compared, because the key-id message continues with both ids.
    EXPECT_EQ(result.error().substr(0, c.error.size()), c.error);
  }
}

TEST_F(MinisignTest, KeyIdMismatchNamesBothIds) {
  KeyPair other = KeyPair::make();
  Status result = verify_bytes(key(other), signature(signature_file(signer_, archive_)), archive_);
  ASSERT_FALSE(result.ok());
  char expected[96];
  // The signature's id comes first and the trusted key's id second, after "expected".
  std::snprintf(expected, sizeof expected, "(key id %016llX, expected %016llX)",
                static_cast<unsigned long long>(signer_.key_id_number()),
                static_cast<unsigned long long>(other.key_id_number()));
  EXPECT_NE(result.error().find(expected), std::string::npos) << result.error();
}

TEST_F(MinisignTest, ChangedTrustedCommentOrGlobalSignatureFails) {
  std::string good = signature_file(signer_, archive_);
  std::string comment = good;
  // The 20 characters are "timestamp:" plus 10 digits. Changing the last digit leaves the data
  // signature valid but breaks the global one.
  comment.replace(comment.find("timestamp:1765875600"), 20, "timestamp:1765875601");
  std::string global = good;
  // The search starts before the final newline, so it finds the newline that begins the last line.
  // Swapping its sixth character between 'A' and 'B' keeps it valid Base64 of 64 bytes.
  std::size_t last_line = global.rfind('\n', global.size() - 2) + 1;
  global[last_line + 5] = global[last_line + 5] == 'A' ? 'B' : 'A';

  for (const auto& [name, text] : {std::pair{"trusted comment", comment}, std::pair{"global signature", global}}) {
    SCOPED_TRACE(name);
    Status result = verify_file(key(signer_), signature(text), archive_path_);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "the signature of the trusted comment does not verify");
  }
}

TEST_F(MinisignTest, MissingFileFails) {
  Status result = verify_file(key(signer_), signature(signature_file(signer_, archive_)), home_ / "absent.tar.gz");
  ASSERT_FALSE(result.ok());
  // The message comes from open_file, which includes the path.
  EXPECT_NE(result.error().find("cannot open"), std::string::npos) << result.error();
}

TEST_F(MinisignTest, ConfiguredBase64KeyAndCrlfLinesAreAccepted) {
  std::string file = signer_.public_key_file();
  Bytes file_bytes(file.begin(), file.end());
  std::string configured = base64(file_bytes);
  EXPECT_EQ(configured.size(), 152u);

  std::string crlf_key = file;
  // Only the first line gets CRLF here, while the signature below has CRLF on every line.
  crlf_key.replace(crlf_key.find('\n'), 1, "\r\n");
  std::string crlf_signature;
  for (char ch : signature_file(signer_, archive_))
    crlf_signature += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::string signature_without_final_newline = signature_file(signer_, archive_);
  signature_without_final_newline.pop_back();

  // Four key forms are tried: configured Base64, configured Base64 with a newline, a CRLF file and
  // a file without its final newline. Each is paired with a CRLF signature and with a signature
  // lacking its final newline.
  for (const std::string& key_text : {configured, configured + "\n", crlf_key, file.substr(0, file.size() - 1)}) {
    auto parsed = parse_public_key(key_text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(std::equal(parsed->key.begin(), parsed->key.end(), signer_.public_key.begin()));
    for (const std::string& sig_text : {crlf_signature, signature_without_final_newline}) {
      Status result = verify_file(*parsed, signature(sig_text), archive_path_);
      EXPECT_TRUE(result.ok()) << result.error();
    }
  }
}

TEST_F(MinisignTest, MalformedPublicKeysAreRejected) {
  std::string file = signer_.public_key_file();
  std::string comment = file.substr(0, file.find('\n') + 1);
  // The record line without its trailing newline, so cases can append text to it.
  std::string record_line = file.substr(comment.size(), file.size() - comment.size() - 1);

  auto record_with = [&](std::size_t size, std::uint8_t second) {
    // Filled with 7s, with the first two bytes set; only the size and the algorithm bytes matter
    // for these errors.
    Bytes bytes(size, 7);
    bytes[0] = 'E';
    bytes[1] = second;
    return comment + base64(bytes) + "\n";
  };
  auto encoded = [](const std::string& text) { return base64(Bytes(text.begin(), text.end())); };

  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  std::vector<Case> cases = {
      {"empty", "", "the public key is empty"},
      {"comment only", comment, "the public key must have exactly two lines"},
      {"extra line", file + "more\n", "the public key must have exactly two lines"},
      {"blank line between", comment + "\n" + record_line + "\n", "the public key must have exactly two lines"},
      {"no comment prefix", "comment: x\n" + record_line + "\n",
       "the public key's first line is not an untrusted comment"},
      {"bad base64", comment + "!!" + record_line.substr(2) + "\n", "the public key record is not valid Base64"},
      {"trailing garbage", comment + record_line + "AAAA\n", "the public key record has 45 bytes instead of 42"},
      {"trailing space", comment + record_line + " \n", "the public key record is not valid Base64"},
      {"too short", record_with(41, 'd'), "the public key record has 41 bytes instead of 42"},
      {"too long", record_with(43, 'd'), "the public key record has 43 bytes instead of 42"},
      {"unknown algorithm", record_with(42, 'D'), "the public key is not an Ed25519 key"},
      {"configured form, bad base64", encoded(file).substr(1), "the public key is not valid Base64"},
      {"configured form of one line", encoded(comment), "the public key must have exactly two lines"},
      {"configured form with a bad record", encoded(comment + "!!!!\n"), "the public key record is not valid Base64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_public_key(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST_F(MinisignTest, MalformedSignaturesAreRejected) {
  std::string good = signature_file(signer_, archive_);
  std::vector<std::string> lines;
  // The signature ends in a newline, so every find succeeds and the loop yields the four lines
  // without their newlines.
  for (std::size_t start = 0; start < good.size();) {
    std::size_t end = good.find('\n', start);
    lines.push_back(good.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 4u);
  auto join = [](const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += part + "\n";
    return text;
  };
  auto record_with = [](std::size_t size, char first, char second) {
    Bytes bytes(size, 7);
    bytes[0] = static_cast<std::uint8_t>(first);
    bytes[1] = static_cast<std::uint8_t>(second);
    return base64(bytes);
  };

  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  std::vector<Case> cases = {
      {"empty", "", "the signature must have exactly four lines"},
      {"no global signature", join({lines[0], lines[1], lines[2]}), "the signature must have exactly four lines"},
      {"no trusted part", join({lines[0], lines[1]}), "the signature must have exactly four lines"},
      {"extra line", good + "x\n", "the signature must have exactly four lines"},
      {"two final newlines", good + "\n", "the signature must have exactly four lines"},
      {"no comment prefix", join({"signature", lines[1], lines[2], lines[3]}),
       "the signature's first line is not an untrusted comment"},
      {"no trusted comment prefix", join({lines[0], lines[1], "comment: x", lines[3]}),
       "the signature's third line is not a trusted comment"},
      {"bad record base64", join({lines[0], "*" + lines[1].substr(1), lines[2], lines[3]}),
       "the signature record is not valid Base64"},
      {"bad global base64", join({lines[0], lines[1], lines[2], lines[3].substr(0, 86) + "=*"}),
       "the global signature is not valid Base64"},
      {"global without padding", join({lines[0], lines[1], lines[2], lines[3].substr(0, 86)}),
       "the global signature is not valid Base64"},
      {"garbage after padding", join({lines[0], lines[1], lines[2], lines[3] + "AAAA"}),
       "the global signature is not valid Base64"},
      {"record too short", join({lines[0], record_with(73, 'E', 'D'), lines[2], lines[3]}),
       "the signature record has 73 bytes instead of 74"},
      {"record too long", join({lines[0], record_with(75, 'E', 'D'), lines[2], lines[3]}),
       "the signature record has 75 bytes instead of 74"},
      {"global too short", join({lines[0], lines[1], lines[2], record_with(63, 'x', 'x')}),
       "the global signature has 63 bytes instead of 64"},
      {"unknown algorithm", join({lines[0], record_with(74, 'E', 'X'), lines[2], lines[3]}),
       "the signature uses an unknown algorithm"},
      {"lowercase algorithm", join({lines[0], record_with(74, 'e', 'd'), lines[2], lines[3]}),
       "the signature uses an unknown algorithm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_signature(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

}  // namespace
}  // namespace shell::minisign
