/*
 * Downloads an update archive into a temporary file beside the installed executable, verifies its
 * minisign signature, unpacks the executable into a second such file and renames that over the
 * installed one. install_update fixes the order: parse key and signature, download, flush, verify,
 * extract, set the mode, commit. download_archive streams pieces into the file and turns them into
 * batched progress callbacks. update_request sets the limits also used for the feed fetch.
 */
#include "plugins/updater/update_installer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/file_writing.h"
#include "core/process_image.h"
#include "plugins/updater/minisign.h"
#include "plugins/updater/update_archive.h"

namespace shell {

namespace {

// Progress is reported in pieces of at least this size, so that a large
// download does not turn into thousands of messages to the page.
constexpr std::uint64_t kProgressStep = 64 * 1024;

// Writes each received piece to file and reports progress in batches. started is passed on as
// received, and finished fires only after a 2xx reply with no body error.
Status download_archive(const UpdateInstall& install, AsideFile& file, const UpdateProgress& progress) {
  std::uint64_t unreported = 0;
  std::optional<Status> write_failure;
  http::BodyReceiver receiver;
  receiver.started = [&](std::optional<std::uint64_t> length) {
    if (progress.started) progress.started(length);
  };
  // A failed write is recorded and the receiver returns false; true means keep receiving.
  receiver.piece = [&](std::string_view piece) {
    Status written = file.write(piece);
    if (!written) {
      write_failure = error("cannot store the download: " + written.error());
      return false;
    }
    // Bytes accumulate until a step is reached. With 16 KiB pieces, the fourth piece brings the
    // count to 65,536, one report of that size is sent, and the count restarts at zero.
    unreported += piece.size();
    if (unreported >= kProgressStep) {
      if (progress.progress) progress.progress(unreported);
      unreported = 0;
    }
    return true;
  };
  auto reply = http::send_streaming(update_request(install.url, kMaxUpdateArchiveSize), receiver);
  // A write failure is checked before the reply, so a disk problem is reported as such and not as
  // a failed download.
  if (write_failure) return std::move(*write_failure);
  auto failed = [&](const std::string& reason) { return error("cannot download " + install.url + ": " + reason); };
  if (!reply) return failed(reply.error());
  if (reply->status < 200 || reply->status > 299) {
    return failed("the server answered with status " + std::to_string(reply->status));
  }
  if (reply->body_error) return failed(*reply->body_error);
  // The remainder below one step is sent last, so the reported chunks add up to the bytes written.
  if (unreported > 0 && progress.progress) progress.progress(unreported);
  if (progress.finished) progress.finished();
  return Ok{};
}

}  // namespace

http::Request update_request(std::string url, std::uint64_t max_body_size) {
  http::Request request;
  request.url = std::move(url);
  // Compression is turned off so the stored bytes are the ones the signature covers.
  request.accept_compressed = false;
  request.max_body_size = max_body_size;
  // Seconds: 30 to connect, 60 for a transfer that stalls.
  request.connect_timeout_seconds = 30;
  request.stall_timeout_seconds = 60;
  return request;
}

Status install_update(const UpdateInstall& install, const UpdateProgress& progress) {
  // Key and signature are checked first: without them nothing is downloaded.
  if (install.public_key.empty()) {
    return error("no update signing key is built into this program, so no update can be verified");
  }
  auto key = minisign::parse_public_key(install.public_key);
  if (!key) return error("the built-in update signing key is unusable: " + key.error());
  auto signature = minisign::parse_signature(install.signature);
  if (!signature) return error("the update's signature is unreadable: " + signature.error());

  // Both files are written beside the executable, so that the new one can be
  // renamed over it in one step; neither stays behind on failure.
  const std::filesystem::path folder = install.executable.parent_path();
  const std::string name = install.executable.filename().string();
  // Each call creates a fresh file in the executable's folder, named from the executable's name.
  auto aside = [&]() -> Result<AsideFile> {
    auto file = AsideFile::create(folder, name);
    if (!file) return error("cannot create a file in " + folder.string() + ": " + file.error());
    return file;
  };

  AsideFile archive = TRY(aside());
  TRY(download_archive(install, archive, progress));
  // The archive is flushed to disk before it is checked and unpacked.
  if (::fsync(archive.fd()) != 0) return error(std::string("cannot store the download: ") + std::strerror(errno));

  // Verification reads the archive again by path and comes before extraction, so nothing
  // unverified is unpacked.
  Status verified = minisign::verify_file(*key, *signature, archive.path());
  if (!verified) return error("the downloaded archive fails the signature check: " + verified.error());

  AsideFile executable = TRY(aside());
  Status extracted = extract_update_executable(archive.path(), executable.fd());
  if (!extracted) return error("cannot unpack the update: " + extracted.error());
  // The new file is made executable before the rename, so it is executable as soon as it takes the
  // installed name.
  if (Status made = executable.set_mode(0755); !made) {
    return error("cannot make " + executable.path().string() + " executable: " + made.error());
  }
  if (Status replaced = executable.commit_replacing(name); !replaced) {
    return error("cannot replace " + install.executable.string() + ": " + replaced.error());
  }
  return Ok{};
}

Result<std::filesystem::path> installed_executable() {
  std::error_code ec;
  // The error_code overload reports failure instead of throwing.
  std::filesystem::path link = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return error("cannot find the installed executable: " + ec.message());
  return executable_to_restart(link.string());
}

}  // namespace shell
