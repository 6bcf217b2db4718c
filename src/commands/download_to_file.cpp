/*
 * Downloads a URL's body into an aside file with a streaming GET. open_file creates the file
 * lazily, either from the first body piece or, for an empty 2xx body, after the reply arrives.
 * Later pieces are appended, and the first write failure is kept in write_failure. Once the
 * transfer ends, the outcome is judged in a fixed order: write failure, request failure, non-2xx
 * status, then body error.
 */
#include "commands/download_to_file.h"

#include <optional>

#include "net/http_client.h"
#include "net/http_status.h"

namespace vellarion_lib::commands {

shell::Result<shell::AsideFile> download_aside(const std::string& url, const std::filesystem::path& folder,
                                               std::string_view final_name, const DownloadErrorTexts& texts,
                                               long stall_seconds) {
  // The file is made when the first piece of a successful body arrives, so a
  // refused request or an error status leaves nothing on disk.
  std::optional<shell::AsideFile> file;
  std::optional<std::string> write_failure;

  auto open_file = [&]() -> bool {
    // The file is created at most once; later calls return the one that exists.
    if (file) return true;
    auto created = shell::AsideFile::create(folder, final_name);
    if (!created) {
      write_failure = created.error();
      return false;
    }
    file.emplace(std::move(created).value());
    return true;
  };

  shell::http::Request request;
  request.url = url;
  request.stall_timeout_seconds = stall_seconds;
  shell::http::BodyReceiver receiver;
  receiver.piece = [&](std::string_view chunk) {
    if (!open_file()) return false;
    if (auto written = file->write(chunk); !written) {
      write_failure = written.error();
      return false;
    }
    return true;
  };
  auto reply = shell::http::send_streaming(request, receiver);

  auto fail = [&](std::string message) -> shell::Result<shell::AsideFile> { return shell::error(std::move(message)); };
  // Checked first, so a disk fault keeps its own reason whatever the reply reports after a piece
  // was refused.
  if (write_failure) return fail(std::string(texts.write_failed) + *write_failure);
  if (!reply) return fail(std::string(texts.request_failed) + reply.error());
  // Only 200 to 299 succeed. A 404, for example, gives "Download failed with status: " followed by
  // its status line.
  if (reply->status < 200 || reply->status > 299) {
    return fail("Download failed with status: " + shell::http::status_line(reply->status));
  }
  if (reply->body_error) return fail("Failed to read response body: " + *reply->body_error);
  if (!open_file()) return fail(std::string(texts.write_failed) + *write_failure);  // an empty body
  return std::move(*file);
}

}  // namespace vellarion_lib::commands
