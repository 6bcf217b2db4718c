/*
 * Tests AssetScope::resolve on a temporary home. Its Documents folder holds files inside and
 * beside the two scope folders, plus a link from Uploads to a file outside Documents. The tests
 * also check how asset URL paths are percent-decoded.
 */
#include "schemes/asset_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_home.h"

namespace fs = std::filesystem;

class AssetScopeTest : public ::testing::Test {
 protected:
  vellarion_test::TempHome temp_home;
  const fs::path root = temp_home.home();
  const fs::path documents = temp_home.documents();

  // UploadsX exists so that a folder whose name only starts with "Uploads" can be shown to stay
  // outside the scope. link.txt points at secret.txt in the home.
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
  // A fresh scope with both patterns is built for each check, so no case depends on another.
  bool allowed(const std::string& path) const {
    shell::AssetScope scope({"$DOCUMENT/Vellarion/Uploads/**", "$DOCUMENT/Vellarion/Outputs/**"});
    return scope.resolve(path, documents).has_value();
  }
};

// Paths with ".." are canonicalised before matching. "Uploads/../Outputs/…" lands in Outputs and
// is allowed, while "Uploads/../top.png" lands in Vellarion itself and is refused.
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
  for (const auto& c : cases) EXPECT_EQ(allowed(c.path), c.allowed) << c.path;
}

// Without a Documents folder a $DOCUMENT pattern matches nothing, even for a path that exists.
TEST_F(AssetScopeTest, NoDocumentsFolderMeansNothingMatches) {
  shell::AssetScope scope({"$DOCUMENT/Vellarion/Uploads/**"});
  EXPECT_FALSE(scope.resolve((documents / "Vellarion/Uploads/a.png").string(), std::nullopt));
}

TEST(AssetUrl, PathIsPercentDecodedAfterTheFirstSlash) {
  EXPECT_EQ(shell::asset_url_path("/%2Fhome%2Fme%2FDocuments%2Fa%20b.png"), "/home/me/Documents/a b.png");
  // A lowercase "%2f" decodes too, while the malformed escape "%zz" and the cut-off "%4" stay as
  // written.
  EXPECT_EQ(shell::asset_url_path("/%2fx%zz%4"), "/x%zz%4");
}
