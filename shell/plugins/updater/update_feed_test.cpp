/*
 * Checks version precedence with a table of pairs and a list of malformed versions. It then checks
 * that newer_release offers only a newer release for the default platform and refuses incomplete
 * or unreadable feeds.
 */
#include "plugins/updater/update_feed.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(UpdateFeed, VersionsCompareByPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"0.1.3", "0.1.3", 0},
      {"0.1.4", "0.1.3", 1},
      {"0.1.10", "0.1.9", 1},
      {"1.0.0", "0.99.99", 1},
      {"v0.2.0", "0.1.3", 1},
      {"0.1.3+build.7", "0.1.3", 0},
      {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-rc.1", "1.0.0-beta", 1},
  };
  // Each pair must parse. The expected values cover numeric rather than textual order ("0.1.10"
  // above "0.1.9"), ignored build metadata, and pre-release ordering.
  for (const auto& c : cases) {
    auto r = compare_versions(c.a, c.b);
    ASSERT_TRUE(r) << c.a << " " << c.b << ": " << r.error();
    EXPECT_EQ(*r, c.expected) << c.a << " vs " << c.b;
  }
  // Each bad string breaks one rule: a wrong number of parts, a leading zero, a non-digit, an
  // empty or illegal pre-release identifier, or an empty core.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.x.3", "1.2.3-", "1.2.3-a..b", "1.2.3-a_b", "-1.2.3"}) {
    EXPECT_FALSE(compare_versions(bad, "0.1.3").ok()) << bad;
  }
}

TEST(UpdateFeed, OffersOnlyANewerReleaseForThisPlatform) {
  // The feed carries a second platform whose entry must not be chosen for the default target.
  const char* feed = R"({"version": "0.1.4", "notes": "Faster canvas\nFixes", "pub_date": "2026-12-01T00:00:00Z",
    "platforms": {"linux-x86_64": {"url": "https://example.invalid/v.tar.gz", "signature": "untrusted comment: x"},
                  "darwin-x86_64": {"url": "https://example.invalid/v.app.tar.gz", "signature": "s"}}})";
  auto update = newer_release(feed, "0.1.3");
  ASSERT_TRUE(update) << update.error();
  ASSERT_TRUE(update->has_value());
  EXPECT_EQ((*update)->version, "0.1.4");
  EXPECT_EQ((*update)->current_version, "0.1.3");
  EXPECT_EQ((*update)->body, "Faster canvas\nFixes");
  EXPECT_EQ((*update)->date, "2026-12-01T00:00:00Z");
  EXPECT_EQ((*update)->url, "https://example.invalid/v.tar.gz");

  // An equal current version and a newer one both give an empty result, not an error.
  for (const char* current : {"0.1.4", "0.2.0"}) {
    auto none = newer_release(feed, current);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->has_value()) << current;
  }
}

TEST(UpdateFeed, RefusesFeedsItCannotTrust) {
  // In order: not JSON, not an object, no version, an unparsable version, no platforms, no entry
  // for the default target, no signature, and an empty url.
  const char* cases[] = {
      "not json",
      "[]",
      R"({"notes": "no version"})",
      R"({"version": "soon", "platforms": {}})",
      R"({"version": "0.2.0"})",
      R"({"version": "0.2.0", "platforms": {"darwin-x86_64": {"url": "u", "signature": "s"}}})",
      R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"url": "u"}}})",
      R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"url": "", "signature": "s"}}})",
  };
  for (const char* feed : cases) EXPECT_FALSE(newer_release(feed, "0.1.3").ok()) << feed;
}

}  // namespace
}  // namespace shell
