/*
 * Builds small asset tables of Brotli-compressed files. It checks path lookup with its start-page
 * fallbacks, a table without a start page, a corrupt entry, and MIME types chosen by extension.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "schemes/app_scheme.h"
#include "schemes/asset_table.h"

namespace {

std::vector<std::uint8_t> brotli(const std::string& text) {
  // Allocates the encoder's worst case plus slack. size is updated in place to the compressed
  // length, and the buffer is cut to it.
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  // Quality 5 with the default window; a failed compression fails the current test without
  // stopping it.
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A small table like the generated one: keys sorted, contents compressed.
struct TestTable {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::vector<shell::EmbeddedAsset> entries;
  shell::AssetTable table;

  // files is filled completely before entries is built from it, so entries follow the map's sorted
  // key order.
  explicit TestTable(std::initializer_list<std::pair<const std::string, std::string>> contents) {
    for (const auto& [key, text] : contents) files[key] = brotli(text);
    for (const auto& [key, bytes] : files) entries.push_back({key, bytes});
    table = shell::AssetTable(entries);
  }
};

// Returns the decompressed text, or a bracketed marker for no asset or a decompression error, so
// every outcome compares as a string.
std::string served(const shell::AssetTable& table, const std::string& path) {
  const shell::EmbeddedAsset* asset = shell::lookup_embedded(table, path);
  if (asset == nullptr) return "<none>";
  auto text = shell::decompress(*asset);
  return text ? *text : "<" + text.error() + ">";
}

}  // namespace

TEST(AppScheme, LookupFallsBackToTheStartPage) {
  TestTable t(
      {{"/index.html", "start"}, {"/assets/app.js", "script"}, {"/about.html", "about"}, {"/docs/index.html", "docs"}});
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"", "start"},
      {"/", "start"},
      {"/index.html", "start"},
      {"/assets/app.js", "script"},
      {"/assets/app.js/", "script"},
      {"/about", "about"},
      {"/docs", "docs"},
      {"/docs/", "docs"},
      {"/canvas", "start"},
      {"/settings", "start"},
      {"/missing.js", "start"},
      {"/ASSETS/app.js", "start"},
  };
  // Unknown routes, a missing file with an extension, and a path in the wrong case all end at the
  // start page. "/about" and "/docs" show the ".html" and "/index.html" guesses, and
  // "/assets/app.js/" shows the dropped trailing slash.
  for (const auto& c : cases) EXPECT_EQ(served(t.table, c.path), c.expected) << c.path;
}

TEST(AppScheme, WithoutAStartPageNothingIsServed) {
  TestTable t({{"/assets/app.js", "script"}});
  // Without "/index.html" the final fallback also misses, so even an unknown route gets null.
  EXPECT_EQ(shell::lookup_embedded(t.table, "/canvas"), nullptr);
}

TEST(AppScheme, CorruptEntryFailsToDecompress) {
  // Five bytes that are not a Brotli stream.
  std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  shell::EmbeddedAsset asset{"/index.html", garbage};
  EXPECT_FALSE(shell::decompress(asset).ok());
}

TEST(AppScheme, MimeTypesFollowTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-3F2A.js", "text/javascript; charset=utf-8"},
      {"/assets/style.CSS", "text/css; charset=utf-8"},
      {"/models-icons/openai.svg", "image/svg+xml"},
      {"/logo.webp", "image/webp"},
      {"/favicon.ico", "image/x-icon"},
      {"/data.json", "application/json"},
      {"/README", "application/octet-stream"},
      {"/.hidden", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
  };
  // Covers uppercase extensions, a name without an extension, a hidden name, and a dot that
  // appears only in a folder name.
  for (const auto& c : cases) EXPECT_EQ(shell::mime_type_for(c.path), c.type) << c.path;
}
