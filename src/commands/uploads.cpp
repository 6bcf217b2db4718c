/*
 * Implements the upload commands over one folder under the user's documents. Copy and begin each
 * make the folder first, then build a key from the local time stamp, the node id, the nanosecond
 * clock and the extension of the picked name, and check it with upload_path_from_key before
 * touching any file. Copy writes through an aside file committed under the key; begin creates an
 * empty file that later append calls extend, and finish only confirms that it exists. Append and
 * finish take the key from the caller, depend on the same key check, and never create the folder.
 */
#include "commands/uploads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "commands/base64.h"
#include "commands/path_text.h"
#include "commands/time_stamps.h"
#include "core/file_writing.h"
#include "core/folders.h"

namespace vellarion_lib::commands {

namespace {

std::string system_text(int code) { return std::generic_category().message(code); }

// The extension of a picked file's name, case kept: what follows the last
// "." of its last path component; "bin" when there is no such dot (a
// leading dot alone, as in ".profile", does not count).
std::string extension_of(std::string_view file_name) {
  while (file_name.size() > 1 && file_name.back() == '/') file_name.remove_suffix(1);
  // Trailing slashes are dropped first, down to one character, so the last real component is used:
  // "archive.tar.gz" gives "gz", "folder.d/file" gives "bin", and "notes." gives an empty
  // extension, so the key ends in ".".
  std::size_t slash = file_name.rfind('/');
  std::string_view component = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  std::size_t dot = component.rfind('.');
  // dot == 0 means the dot starts the component, as in ".profile".
  if (dot == std::string_view::npos || dot == 0) return "bin";
  return std::string(component.substr(dot + 1));
}

// <local stamp>_<node_id>_<nanoseconds since the epoch>.<extension>
shell::Result<std::string> make_file_key(const std::string& node_id, const std::string& file_name) {
  // Two keys made for one node within the same second differ only by the nanosecond reading; node
  // id and extension are not checked here, so a slash, backslash or NUL in them is refused later
  // by upload_path_from_key.
  std::string stamp = format_time(local_time_now(), "%Y-%m-%d_%H-%M-%S");
  auto nanoseconds = nanoseconds_since_epoch();
  if (!nanoseconds) return shell::error("Failed to read system time: " + nanoseconds.error());
  return stamp + "_" + node_id + "_" + std::to_string(*nanoseconds) + "." + extension_of(file_name);
}

// Documents/Vellarion/Uploads, created with its missing parents.
shell::Result<std::filesystem::path> ensure_uploads_dir() {
  // Failing to find the documents folder passes through unchanged; only a failure to create the
  // folder gets the prefix below.
  auto dir = TRY(uploads_dir());
  if (auto created = shell::create_folder(dir); !created) {
    return shell::error("Failed to create uploads directory: " + created.error());
  }
  return dir;
}

}  // namespace

nlohmann::ordered_json to_json(const BeginMediaUploadResponse& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["file_key"] = r.file_key;
  json["absolute_path"] = r.absolute_path;
  return json;
}

nlohmann::ordered_json to_json(const FinishMediaUploadResponse& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["absolute_path"] = r.absolute_path;
  return json;
}

shell::Result<std::filesystem::path> uploads_dir() {
  auto documents = shell::folders::documents_dir();
  if (!documents) return shell::error("Could not find documents directory");
  return *documents / "Vellarion" / "Uploads";
}

// The three-character string_view below includes the NUL, which a view built from the plain
// literal would stop before, so find_first_of refuses '/', '\\' and NUL alike; any other text,
// spaces included, is accepted and joined to the folder as it is.
shell::Result<std::filesystem::path> upload_path_from_key(const std::string& key) {
  // A key names one file directly inside Uploads: nothing that could reach
  // another folder, and no NUL that would cut the name short.
  if (key.empty() || key == "." || key == ".." ||
      key.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
    return shell::error("Invalid file key");
  }
  auto dir = TRY(uploads_dir());
  return dir / key;
}

shell::Result<FinishMediaUploadResponse> media_upload_copy_from_path(const CopyMediaUploadRequest& req) {
  // The steps run in a fixed order: make the folder, check the source exists, make the key, then
  // check it. So the folder exists even when a later step fails, and a missing source is reported
  // before a bad key.
  auto dir = TRY(ensure_uploads_dir());
  if (!shell::path_exists(req.source_path)) return shell::error("Source file not found");
  auto key = TRY(make_file_key(req.node_id, req.file_name));
  auto path = TRY(upload_path_from_key(key));

  // Creating the aside file, copying into it and committing it under the key all report failure
  // through one "Failed to copy file: " error.
  auto copy_aside = [&]() -> shell::Status {
    auto file = TRY(shell::AsideFile::create(dir, key));
    TRY(file.copy_from(req.source_path));
    return file.commit_replacing(key);
  };
  if (auto copied = copy_aside(); !copied) return shell::error("Failed to copy file: " + copied.error());
  return FinishMediaUploadResponse{path_text(path)};
}

shell::Result<BeginMediaUploadResponse> media_upload_begin(const BeginMediaUploadRequest& req) {
  TRY(ensure_uploads_dir());
  auto key = TRY(make_file_key(req.node_id, req.file_name));
  auto path = TRY(upload_path_from_key(key));
  // O_TRUNC empties any file already under the key, and the descriptor is closed at once because
  // begin only needs the file to exist.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return shell::error("Failed to create upload file: " + system_text(errno));
  ::close(fd);
  return BeginMediaUploadResponse{key, path_text(path)};
}

shell::Status media_upload_append_chunk(const AppendMediaUploadChunkRequest& req) {
  auto path = TRY(upload_path_from_key(req.file_key));
  // Decoding comes before opening, so a bad chunk leaves the file untouched.
  auto bytes = decode_base64(req.bytes_base64);
  if (!bytes) return shell::error("Failed to decode base64: " + bytes.error());

  // O_APPEND writes at the end; O_CREAT means an append to a key that was never begun still
  // creates the file, even for an empty chunk.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return shell::error("Failed to open upload file: " + system_text(errno));
  const std::uint8_t* data = bytes->data();
  std::size_t left = bytes->size();
  // write may store fewer bytes than asked, so the loop continues from where it stopped, and it
  // retries when interrupted by EINTR.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // errno is saved before close, which could overwrite it.
      int code = errno;
      ::close(fd);
      return shell::error("Failed to write upload chunk: " + system_text(code));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // A failed close is reported as a write failure too, since some write errors only show up there.
  if (::close(fd) != 0) return shell::error("Failed to write upload chunk: " + system_text(errno));
  return shell::Ok{};
}

shell::Result<FinishMediaUploadResponse> media_upload_finish(const FinishMediaUploadRequest& req) {
  auto path = TRY(upload_path_from_key(req.file_key));
  // Finish only checks that the path exists; it does not look at what the file holds.
  if (!shell::path_exists(path)) return shell::error("Upload file not found");
  return FinishMediaUploadResponse{path_text(path)};
}

}  // namespace vellarion_lib::commands
