#include "asset_scope.h"

#include <system_error>

namespace shell {

namespace {

using Components = std::vector<std::string>;

Components components_of(const std::filesystem::path& p) {
  Components out;
  for (const auto& part : p) {
    std::string s = part.string();
    if (s.empty()) continue;
    out.push_back(std::move(s));
  }
  return out;
}

bool matches(std::span<const std::string> pattern, std::span<const std::string> path) {
  if (pattern.empty()) return path.empty();
  if (pattern.front() == "**") {
    for (std::size_t skip = 0; skip <= path.size(); ++skip) {
      if (matches(pattern.subspan(1), path.subspan(skip))) return true;
    }
    return false;
  }
  if (path.empty()) return false;
  if (pattern.front() != "*" && pattern.front() != path.front()) return false;
  return matches(pattern.subspan(1), path.subspan(1));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string asset_url_path(std::string_view uri_path) {
  if (!uri_path.empty() && uri_path.front() == '/') uri_path.remove_prefix(1);
  return percent_decode(uri_path);
}

std::optional<std::filesystem::path> AssetScope::resolve(
    const std::string& requested, const std::optional<std::filesystem::path>& documents) const {
  if (requested.empty() || requested.front() != '/' || requested.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(requested, ec);
  if (ec) return std::nullopt;
  Components path = components_of(canonical);

  std::optional<std::filesystem::path> document_base;
  if (documents) {
    auto resolved = std::filesystem::canonical(*documents, ec);
    if (!ec) document_base = resolved;
  }
  constexpr std::string_view DOCUMENT = "$DOCUMENT";
  for (const std::string& pattern : patterns_) {
    std::string expanded = pattern;
    if (expanded.rfind(DOCUMENT, 0) == 0) {
      if (!document_base) continue;
      expanded = document_base->string() + expanded.substr(DOCUMENT.size());
    }
    Components compiled = components_of(std::filesystem::path(expanded));
    if (matches(compiled, path)) return canonical;
  }
  return std::nullopt;
}

}  // namespace shell
