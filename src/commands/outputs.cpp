/*
 * Implements the three save commands and the URL extension rule. Every save first settles its
 * folder through chosen_output_dir, so a refused folder stops it before anything is made, fetched
 * or written. The bytes then go into an AsideFile in the target folder, which is committed under
 * its final name only once all of them are written. save_generation_result commits under a fixed
 * "<stamp>_<uuid>.<ext>" name in a day folder. The two node-stamped saves share
 * prepare_node_stamped_target and let commit_unique pick a free name.
 */
#include "commands/outputs.h"

#include <filesystem>
#include <string_view>

#include "commands/base64.h"
#include "commands/download_to_file.h"
#include "commands/output_folder.h"
#include "commands/path_text.h"
#include "commands/time_stamps.h"
#include "commands/uuid.h"
#include "core/file_writing.h"
#include "core/folders.h"
#include "core/text_encoding.h"

namespace vellarion_lib::commands {

namespace {

bool is_ascii_alphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Matching is exact and case-sensitive, so "Image" gives "bin". Text gets "txt" whatever the URL
// says, because for text the URL field holds the text itself.
std::string extension_for_media_type(const std::string& media_type, const std::string& output_url) {
  if (media_type == "image") return infer_extension_from_url(output_url, "png");
  if (media_type == "video") return infer_extension_from_url(output_url, "mp4");
  if (media_type == "audio") return infer_extension_from_url(output_url, "mp3");
  if (media_type == "text") return "txt";
  return "bin";
}

// The name "<stamp>_<node_id>.<extension>" must name one file inside the
// folder.
shell::Status check_name_parts(const std::string& node_id, const std::string& extension) {
  // The explicit length 3 keeps the NUL byte in the set; built from the literal alone, the view
  // would stop at the NUL and hold only '/' and '\\'.
  constexpr std::string_view forbidden("/\\\0", 3);
  if (node_id.find_first_of(forbidden) != std::string::npos ||
      extension.find_first_of(forbidden) != std::string::npos) {
    return shell::error("Invalid file key");
  }
  return shell::Ok{};
}

// Steps shared by the two node-stamped saves: the folder, checked names, the
// folder created, and the name's stem "<stamp>_<node_id>" (the extension
// follows as "." + extension; a name already taken gets "-2", "-3", ...).
struct NodeStampedTarget {
  std::filesystem::path folder;
  std::string stem;
  std::string suffix;
};

shell::Result<NodeStampedTarget> prepare_node_stamped_target(const std::string& node_id, const std::string& extension,
                                                             const std::optional<std::string>& output_dir) {
  // Order matters: the folder is checked, then the names, and only then is the folder created. A
  // bad node id therefore leaves no new folder behind. A later failure, such as bad base64,
  // happens after creation and leaves the folder in place but empty.
  auto folder = TRY(chosen_output_dir(output_dir));
  TRY(check_name_parts(node_id, extension));
  if (auto created = shell::create_folder(folder); !created) {
    return shell::error("Failed to create output directory: " + created.error());
  }
  // Example: node "node-5" with extension "png" gives stem "<stamp>_node-5" and suffix ".png".
  // commit_unique may add "-2" between the two parts.
  std::string stamp = format_time(local_time_now(), "%Y-%m-%d_%H-%M-%S");
  return NodeStampedTarget{folder, stamp + "_" + node_id, "." + extension};
}

SaveOutputResponse reply_for(const std::filesystem::path& folder, const std::string& file_name) {
  return SaveOutputResponse{path_text(folder / file_name), shell::lossy_utf8(file_name)};
}

}  // namespace

// Only builds the path, so a caller that writes there must create the folder itself.
shell::Result<std::filesystem::path> outputs_dir() {
  auto documents = shell::folders::documents_dir();
  if (!documents) return shell::error("Could not find documents directory");
  return *documents / "Vellarion" / "Outputs";
}

// ordered_json keeps insertion order, so the keys come out in exactly this order.
nlohmann::ordered_json to_json(const SaveGenerationResponse& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["generation_id"] = r.generation_id;
  json["file_path"] = r.file_path;
  json["file_name"] = r.file_name;
  return json;
}

nlohmann::ordered_json to_json(const SaveOutputResponse& r) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["absolute_path"] = r.absolute_path;
  json["file_name"] = r.file_name;
  return json;
}

std::string infer_extension_from_url(const std::string& url, const std::string& fallback) {
  std::string_view text(url);
  // Cutting at the first '?' drops the query string. A '#' fragment is not cut, so "a.png#frag"
  // fails the character check and falls back.
  text = text.substr(0, text.find('?'));
  std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return fallback;
  std::string_view candidate = text.substr(dot + 1);
  // Longer candidates such as "safetensors" (11 characters) fall back, as does an empty one after
  // a trailing dot.
  if (candidate.empty() || candidate.size() > 5) return fallback;
  std::string extension;
  for (char c : candidate) {
    // A byte outside ASCII letters and digits, including every byte of a UTF-8 multibyte
    // character, rejects the whole candidate rather than being skipped.
    if (!is_ascii_alphanumeric(c)) return fallback;
    extension += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return extension;
}

shell::Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest& req) {
  // The base folder first: a folder outside Documents is refused before any work.
  const std::filesystem::path base = TRY(chosen_output_dir(req.output_dir));
  auto id = random_uuid_v4();
  if (!id) return shell::error("Failed to make a generation id: " + id.error());
  // Day and stamp from one reading, so a file always lies in its own day's folder.
  const std::tm now = local_time_now();
  const std::string day = format_time(now, "%Y-%m-%d");
  const std::string stamp = format_time(now, "%Y%m%d_%H%M%S");
  const std::string& media_type = req.metadata.media_type;
  // Example: stamp "YYYYMMDD_HHMMSS" (15 characters), "_", the 36-character id, "." and the
  // extension. The id keeps two saves within one second apart.
  const std::string file_name = stamp + "_" + *id + "." + extension_for_media_type(media_type, req.output_url);

  const std::filesystem::path folder = base / day;
  if (auto created = shell::create_folder(folder); !created) {
    return shell::error("Failed to create output directory: " + created.error());
  }

  if (media_type == "text") {
    // For text the URL string is the content itself: it is written byte for byte and no request is
    // made.
    auto write_text = [&]() -> shell::Status {
      auto file = TRY(shell::AsideFile::create(folder, file_name));
      TRY(file.write(std::string_view(req.output_url)));
      return file.commit_replacing(file_name);
    };
    if (auto written = write_text(); !written) return shell::error("Failed to write text file: " + written.error());
  } else {
    constexpr DownloadErrorTexts texts{"Failed to download output: ", "Failed to write output file: "};
    // On failure, the error comes from download_aside with these prefixes; the day folder created
    // above stays, but holds no file.
    auto file = TRY(download_aside(req.output_url, folder, file_name, texts));
    if (auto committed = file.commit_replacing(file_name); !committed) {
      return shell::error("Failed to write output file: " + committed.error());
    }
  }
  return SaveGenerationResponse{*id, path_text(folder / file_name), file_name};
}

shell::Result<SaveOutputResponse> save_output_to_disk(const SaveOutputRequest& req) {
  auto target = TRY(prepare_node_stamped_target(req.node_id, req.extension, req.output_dir));
  // Decoding comes after the target is prepared, so invalid base64 leaves a created but empty
  // folder.
  auto bytes = decode_base64(req.bytes_base64);
  if (!bytes) return shell::error("Failed to decode base64: " + bytes.error());

  auto write_bytes = [&]() -> shell::Result<std::string> {
    auto file = TRY(shell::AsideFile::create(target.folder, target.stem + target.suffix));
    TRY(file.write(*bytes));
    // The aside file was created under the plain name, but the committed name is whatever
    // commit_unique returns. The reply is built from that returned name, not from stem + suffix.
    return file.commit_unique(target.stem, target.suffix);
  };
  auto name = write_bytes();
  if (!name) return shell::error("Failed to write file: " + name.error());
  return reply_for(target.folder, *name);
}

shell::Result<SaveOutputResponse> download_and_save_output(const DownloadAndSaveRequest& req) {
  auto target = TRY(prepare_node_stamped_target(req.node_id, req.extension, req.output_dir));
  constexpr DownloadErrorTexts texts{"Failed to download: ", "Failed to write file: "};
  auto file = TRY(download_aside(req.url, target.folder, target.stem + target.suffix, texts));
  // The body is fully downloaded before a name is chosen, so an earlier file with the same stem is
  // never replaced.
  auto name = file.commit_unique(target.stem, target.suffix);
  if (!name) return shell::error("Failed to write file: " + name.error());
  return reply_for(target.folder, *name);
}

}  // namespace vellarion_lib::commands
