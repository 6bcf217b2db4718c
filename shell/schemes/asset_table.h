// The interface's files, compiled into the executable Brotli-compressed: a
// static table sorted by key (the file's absolute path in the URL space).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell {

struct EmbeddedAsset {
  std::string_view key;                  // "/index.html", "/assets/index-3f2a.js", ...
  std::span<const std::uint8_t> brotli;  // the file's bytes, Brotli-compressed
};

class AssetTable {
 public:
  constexpr AssetTable() = default;
  // `sorted` must be ordered by key (the generator writes it that way).
  constexpr explicit AssetTable(std::span<const EmbeddedAsset> sorted) : entries_(sorted) {}

  const EmbeddedAsset* find(std::string_view key) const;

 private:
  std::span<const EmbeddedAsset> entries_;
};

shell::Result<std::string> decompress(const EmbeddedAsset& asset);

}  // namespace shell
