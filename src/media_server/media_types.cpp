/*
 * Maps a file's extension to the Content-Type the server sends. The text after the last dot of the
 * final path component is ASCII-lower-cased and looked up in a fixed table; anything unmatched
 * gets application/octet-stream.
 */
#include "media_server/media_types.h"

#include <string>
#include <utility>

namespace vellarion_lib::media_server {

namespace {

constexpr std::pair<std::string_view, std::string_view> kMediaTypes[] = {
    {"mp4", "video/mp4"},        {"m4v", "video/mp4"},      {"mov", "video/quicktime"}, {"avi", "video/x-msvideo"},
    {"mkv", "video/x-matroska"}, {"webm", "video/webm"},    {"mp3", "audio/mpeg"},      {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},        {"flac", "audio/flac"},    {"aac", "audio/aac"},       {"m4a", "audio/mp4"},
    {"opus", "audio/opus"},      {"wma", "audio/x-ms-wma"}, {"png", "image/png"},       {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},      {"webp", "image/webp"},     {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
};
constexpr std::string_view kUnknown = "application/octet-stream";

}  // namespace

std::string_view media_type_for(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // rfind finds the last dot: "clip.backup.MOV" gives "MOV", lowered to "mov", which maps to
  // video/quicktime. A trailing dot leaves an empty extension, which matches nothing.
  auto dot = name.rfind('.');
  // ".name" has no extension; neither has a name without a dot.
  if (dot == std::string::npos || dot == 0) return kUnknown;
  std::string extension = name.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [known, type] : kMediaTypes) {
    if (extension == known) return type;
  }
  return kUnknown;
}

}  // namespace vellarion_lib::media_server
