// Makes the test build's release signing key and signs archives with it:
//
//   minisign_tool keygen <folder>        writes <folder>/minisign.pub and
//                                        <folder>/minisign.key, prints the
//                                        public key's Base64 (the build setting)
//   minisign_tool sign <secret key> <file>   prints the file's signature

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "minisign_signer.h"

namespace {

bool read_file(const std::string& path, std::string& out) {
  // Returns false only when the file cannot be opened or a read goes bad; an empty file gives true
  // with empty text.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::filesystem::path& path, const std::string& text, std::filesystem::perms perms) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  // Checked after close, so a failed flush also counts as a failure.
  if (!out) return false;
  std::error_code ec;
  // Applied once the content is written.
  std::filesystem::permissions(path, perms, ec);
  return !ec;
}

int keygen(const std::filesystem::path& folder) {
  std::error_code ec;
  // An error here is ignored; a missing folder then shows up as the write failure below.
  std::filesystem::create_directories(folder, ec);
  auto keys = vellarion_test::generate_minisign_keys();
  using std::filesystem::perms;
  // The secret key is owner-only (0600) and the public key world-readable (0644); if the secret
  // key cannot be written, the public key is not attempted.
  if (!write_file(folder / "minisign.key", keys.secret_key_file, perms::owner_read | perms::owner_write) ||
      !write_file(folder / "minisign.pub", keys.public_key_file,
                  perms::owner_read | perms::owner_write | perms::group_read | perms::others_read)) {
    std::cerr << "minisign_tool: cannot write the keys into " << folder << "\n";
    return 1;
  }
  std::cout << vellarion_test::minisign_public_key_base64(keys) << "\n";
  return 0;
}

int sign(const std::string& secret_key_path, const std::string& file_path) {
  std::string secret_key;
  std::string data;
  if (!read_file(secret_key_path, secret_key)) {
    std::cerr << "minisign_tool: cannot read " << secret_key_path << "\n";
    return 1;
  }
  if (!read_file(file_path, data)) {
    std::cerr << "minisign_tool: cannot read " << file_path << "\n";
    return 1;
  }
  std::string name = std::filesystem::path(file_path).filename().string();
  // The trusted comment has a fixed timestamp of 0 and the file's base name, so with deterministic
  // Ed25519 signatures the same key and file always give the same output.
  auto signature = vellarion_test::minisign_sign(secret_key, data, "timestamp:0\tfile:" + name + "\thashed");
  if (!signature) {
    std::cerr << "minisign_tool: " << signature.error() << "\n";
    return 1;
  }
  std::cout << *signature;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  // Exact argument counts are required; anything else prints usage and exits with 2, distinct from
  // the 1 of a failed command.
  if (command == "keygen" && argc == 3) return keygen(argv[2]);
  if (command == "sign" && argc == 4) return sign(argv[2], argv[3]);
  std::cerr << "usage: minisign_tool keygen <folder> | minisign_tool sign <secret key> <file>\n";
  return 2;
}
