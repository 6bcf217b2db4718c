/*
 * Tests the app scheme's embedded-file lookup, decompression and MIME types, the asset scope, the
 * command router's permission check, the one-answer rule of a resolver, and the navigation policy.
 * Tables are built in memory with real Brotli data, and replies are captured into a shared slot so
 * the tests can compare them as text.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app_scheme.h"
#include "asset_scope.h"
#include "asset_table.h"
#include "command_router.h"
#include "link_policy.h"
#include "temp_home.h"

namespace fs = std::filesystem;

namespace {

// The output starts at the encoder's worst-case bound plus a margin. BrotliEncoderCompress sets
// size to the bytes actually written, and the vector is then cut to that size.
std::vector<std::uint8_t> brotli(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A small table like the generated one: keys sorted, contents compressed.
struct TestTable {
  // The map owns the compressed bytes and iterates in key order. That order gives the table the
  // sorted order find needs.
  std::map<std::string, std::vector<std::uint8_t>> files;
  // Each entry refers to the map's key and bytes without copying them, so files must stay
  // unchanged while table is used.
  std::vector<shell::EmbeddedAsset> entries;
  shell::AssetTable table;

  explicit TestTable(std::initializer_list<std::pair<const std::string, std::string>> contents) {
    for (const auto& [key, text] : contents) files[key] = brotli(text);
    for (const auto& [key, bytes] : files) entries.push_back({key, bytes});
    // The table views the entries vector, so entries must not grow after this point.
    table = shell::AssetTable(entries);
  }
};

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
  // As the cases show, "" and "/" give the start page, and a trailing slash is ignored. "/about"
  // finds "/about.html" and "/docs" finds "/docs/index.html". Unknown paths and paths in another
  // case fall back to "/index.html".
  for (const auto& c : cases) EXPECT_EQ(served(t.table, c.path), c.expected) << c.path;
}

TEST(AppScheme, WithoutAStartPageNothingIsServed) {
  TestTable t({{"/assets/app.js", "script"}});
  // The fallback needs "/index.html" to exist; without it the lookup returns nullptr.
  EXPECT_EQ(shell::lookup_embedded(t.table, "/canvas"), nullptr);
}

TEST(AppScheme, CorruptEntryFailsToDecompress) {
  std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  shell::EmbeddedAsset asset{"/index.html", garbage};
  // Five arbitrary bytes are not a valid Brotli stream, so decompress reports an error rather than
  // returning partial text.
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
  // The extension is compared without case. No extension, a name that is only a dot and an
  // extension, and a dot in a folder name all give application/octet-stream.
  for (const auto& c : cases) EXPECT_EQ(shell::mime_type_for(c.path), c.type) << c.path;
}

class AssetScopeTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome temp_home;
  const fs::path root = temp_home.home();
  const fs::path documents = temp_home.documents();

  void SetUp() override {
    for (const char* dir :
         {"Vellarion/Uploads", "Vellarion/Outputs/2024-05-01", "Vellarion/Other", "Vellarion/UploadsX"}) {
      fs::create_directories(documents / dir);
    }
    for (const char* file :
         {"Vellarion/Uploads/a.png", "Vellarion/Uploads/.hidden.png", "Vellarion/Outputs/2024-05-01/b.png",
          "Vellarion/top.png", "Vellarion/Other/c.png", "Vellarion/UploadsX/d.png"}) {
      std::ofstream(documents / file) << "x";
    }
    std::ofstream(root / "secret.txt") << "secret";
    fs::create_symlink(root / "secret.txt", documents / "Vellarion/Uploads/link.txt");
  }
  // A fresh two-pattern scope is built for each path, so every case is judged alone.
  bool allowed(const std::string& path) const {
    shell::AssetScope scope({"$DOCUMENT/Vellarion/Uploads/**", "$DOCUMENT/Vellarion/Outputs/**"});
    return scope.resolve(path, documents).has_value();
  }
};

TEST_F(AssetScopeTest, OnlyUploadsAndOutputsAtAnyDepth) {
  std::string d = documents.string();
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {d + "/Vellarion/Uploads/a.png", true},
      {d + "/Vellarion/Uploads/.hidden.png", true},
      {d + "/Vellarion/Outputs/2024-05-01/b.png", true},
      {d + "/Vellarion/Uploads/../Outputs/2024-05-01/b.png", true},
      {d + "/Vellarion/top.png", false},
      {d + "/Vellarion/Other/c.png", false},
      {d + "/Vellarion/UploadsX/d.png", false},  // a longer name is not the folder
      {d + "/Vellarion/Uploads/../top.png", false},
      {d + "/Vellarion/Uploads/link.txt", false},  // links are followed before matching
      {d + "/Vellarion/Uploads/missing.png", false},
      {"Vellarion/Uploads/a.png", false},  // relative
      {root.string() + "/secret.txt", false},
      {d + "/Vellarion/Uploads/a.png" + std::string(1, '\0') + "x", false},
  };
  // Canonicalisation happens before matching: ".." is resolved, links are followed and missing
  // files fail. The UploadsX case shows a whole name must match, not a prefix.
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
}

TEST_F(AssetScopeTest, NoDocumentsFolderMeansNothingMatches) {
  shell::AssetScope scope({"$DOCUMENT/Vellarion/Uploads/**"});
  EXPECT_FALSE(scope.resolve((documents / "Vellarion/Uploads/a.png").string(), std::nullopt));
}

TEST(AssetUrl, PathIsPercentDecodedAfterTheFirstSlash) {
  EXPECT_EQ(shell::asset_url_path("/%2Fhome%2Fme%2FDocuments%2Fa%20b.png"), "/home/me/Documents/a b.png");
  // Malformed or cut-off escapes such as "%zz" and "%4" are left as written.
  EXPECT_EQ(shell::asset_url_path("/%2fx%zz%4"), "/x%zz%4");
}

namespace {

// The reply sits in a shared_ptr so the resolver's callback can write into the same slot. "<no
// reply>" is the placeholder text until the resolver answers.
struct Captured {
  std::shared_ptr<shell::Reply> reply = std::make_shared<shell::Reply>(shell::ErrorReply{"<no reply>"});
  shell::Resolver resolver() {
    auto slot = reply;
    return shell::Resolver([slot](shell::Reply r) { *slot = std::move(r); });
  }
  // Error replies are prefixed with "error: ", JSON replies are returned as their text, and any
  // other reply is reported as "bytes".
  std::string text() const {
    if (auto* e = std::get_if<shell::ErrorReply>(reply.get())) return "error: " + e->message;
    if (auto* j = std::get_if<shell::JsonReply>(reply.get())) return j->json;
    return "bytes";
  }
};

// Each call routes the command with "{}" as its arguments, on the "main" window unless another is
// given.
std::string route(const shell::CommandRouter& router, const std::string& command, const std::string& window = "main") {
  Captured c;
  router.route(shell::Invocation{command, "{}", c.resolver()}, window);
  return c.text();
}

}  // namespace

// Only app|version and sql|load are allowed, and only on "main", while the single plugin answers
// just "version". A permitted command with no plugin to run it gives "not found". Own commands are
// tried without the permission check, and their names match only in the exact case.
TEST(CommandRouter, PermissionCheckPluginsAndOwnCommands) {
  shell::PermissionTable permissions({{"plugin:app|version", "main"}, {"plugin:sql|load", "main"}});
  std::vector<shell::Plugin> plugins = {{"app", [](std::string_view command, shell::Invocation& inv) {
                                           if (command != "version") return false;
                                           inv.resolver.resolve_json("\"0.1.3\"");
                                           return true;
                                         }}};
  auto own = [](shell::Invocation& inv) {
    if (inv.command != "get_media_server_port") return false;
    inv.resolver.resolve_json("4242");
    return true;
  };
  shell::CommandRouter router(plugins, own, permissions);

  EXPECT_EQ(route(router, "plugin:app|version"), "\"0.1.3\"");
  EXPECT_EQ(route(router, "plugin:app|version", "other"), "error: Command plugin:app|version not allowed by ACL");
  EXPECT_EQ(route(router, "plugin:window|set_title"), "error: Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(route(router, "plugin:sql|load"), "error: Command plugin:sql|load not found");  // allowed, no body
  EXPECT_EQ(route(router, "get_media_server_port"), "4242");  // own commands skip the check
  EXPECT_EQ(route(router, "Get_media_server_port"), "error: Command Get_media_server_port not found");
}

// The first answer wins, so the later reject is ignored. A resolver destroyed without answering
// replies with an error, so the caller is never left waiting.
TEST(Resolver, AnswersOnceAndNeverLeavesACallHanging) {
  Captured c;
  {
    auto r = c.resolver();
    r.resolve_json("1");
    r.reject("second");
  }
  EXPECT_EQ(c.text(), "1");
  Captured dropped;
  { auto r = dropped.resolver(); }
  EXPECT_EQ(dropped.text(), "error: Command ended without a reply");
}

TEST(LinkPolicy, TheWindowNeverLeavesTheAppOrigin) {
  using V = shell::NavigationVerdict;
  struct Case {
    shell::NavigationRequest request;
    V verdict;
  } cases[] = {
      {{"vellarion://localhost/index.html", false, false, 0, false}, V::Allow},
      {{"vellarion://localhost/canvas", false, true, 1, false}, V::Allow},
      {{"vellarion://localhostevil/x", false, false, 0, false}, V::Refuse},
      {{"https://fal.ai/dashboard", true, true, 1, false}, V::OpenExternally},  // target _blank
      {{"https://example.org/", false, true, 1, false}, V::OpenExternally},     // same-window link
      {{"mailto:a@b.c", true, true, 1, false}, V::OpenExternally},
      {{"TEL:123", false, true, 1, false}, V::OpenExternally},
      {{"https://example.org/", true, true, 1, true}, V::Refuse},               // Meta or Alt held
      {{"https://example.org/", true, true, 2, false}, V::Refuse},              // middle button
      {{"https://example.org/", false, false, 0, false}, V::Refuse},            // script navigation
      {{"file:///etc/passwd", false, true, 1, false}, V::Refuse},               // dropped file, file link
      {{"vellarion://localhost/index.html", true, true, 1, false}, V::Refuse},  // no second window
      {{"javascript:alert(1)", false, true, 1, false}, V::Refuse},
  };
  // As the cases show, app-origin navigations are allowed unless they ask for a new window, and
  // the host must be exactly "localhost". Plain clicks on web, mail and telephone links open
  // outside the app. Modifier keys, the middle button, script-started navigation, file URLs and
  // javascript URLs are refused.
  for (const auto& c : cases) EXPECT_EQ(shell::decide_navigation(c.request), c.verdict) << c.request.uri;
}
