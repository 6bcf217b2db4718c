/*
 * Maps a request path on the app scheme to an embedded asset, falling back to the start page for
 * unknown paths. It also picks a MIME type from a file's extension.
 */
#include "schemes/app_scheme.h"

#include <algorithm>
#include <array>
#include <utility>

namespace shell {

const EmbeddedAsset* lookup_embedded(const AssetTable& table, std::string_view request_path) {
  std::string path(request_path);
  // Only one slash is dropped; "/" becomes empty and so the start page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = "/index.html";
  if (path.front() != '/') path.insert(path.begin(), '/');
  // "/docs/" becomes "/docs" and tries "/docs", "/docs.html" and "/docs/index.html"; "about" first
  // gains a leading slash. Lookups are case-sensitive, so "/ASSETS/app.js" ends at the start page.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html"}) {
    if (const EmbeddedAsset* asset = table.find(candidate)) return asset;
  }
  return table.find("/index.html");
}

std::string mime_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 30> TYPES = {{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain; charset=utf-8"},
      {"bmp", "image/bmp"},
      {"tif", "image/tiff"},
      {"tiff", "image/tiff"},
      {"mp4", "video/mp4"},
      {"m4v", "video/mp4"},
      {"mov", "video/quicktime"},
      {"webm", "video/webm"},
      {"mkv", "video/x-matroska"},
      {"mp3", "audio/mpeg"},
      {"wav", "audio/wav"},
      {"ogg", "audio/ogg"},
      {"m4a", "audio/mp4"},
  }};
  // With no '/', npos + 1 wraps to 0 and the whole path is the name. "/dir.d/file" yields "file",
  // which has no dot.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  auto dot = name.find_last_of('.');
  // A dot at the start, as in ".hidden", is not taken as an extension.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // Matching ignores case: "style.CSS" finds the "css" entry.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [e, type] : TYPES) {
    if (e == ext) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace shell
