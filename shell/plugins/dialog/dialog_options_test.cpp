/*
 * Tests the dialog options parser on arguments shaped like the page's, on empty and null forms
 * that must fall back to defaults, and on malformed input that must fail. It also checks
 * extension_glob's output against fnmatch.
 */
#include "plugins/dialog/dialog_options.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(DialogOptions, ReadsTheOptionsThePageSends) {
  auto media = parse_open_dialog_options(R"({"options": {"multiple": false, "directory": false,
      "filters": [{"name": "All Media", "extensions": ["png", "mp4"]}, {"name": "Audio", "extensions": ["mp3"]}]}})");
  ASSERT_TRUE(media) << media.error();
  EXPECT_FALSE(media->directory);
  ASSERT_EQ(media->filters.size(), 2u);
  EXPECT_EQ(media->filters[0].name, "All Media");
  EXPECT_EQ(media->filters[0].extensions, (std::vector<std::string>{"png", "mp4"}));

  auto folder = parse_open_dialog_options(
      R"({"options": {"directory": true, "multiple": false, "title": "Choose Output Directory"}})");
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->directory);
  EXPECT_EQ(folder->title, "Choose Output Directory");

  // The empty text, an empty object, a null options value and an empty options object all parse
  // with no filters.
  for (const char* empty : {"", "{}", R"({"options": null})", R"({"options": {}})"}) {
    auto none = parse_open_dialog_options(empty);
    ASSERT_TRUE(none) << empty;
    EXPECT_TRUE(none->filters.empty());
  }
}

TEST(DialogOptions, RefusesMalformedOptions) {
  // Each entry breaks one rule: not an object, not JSON, options not an object, a non-boolean
  // flag, filters not a list, a filter with no extensions, or a non-string extension.
  for (const char* bad : {"[]", "not json", R"({"options": 5})", R"({"options": {"directory": "yes"}})",
                          R"({"options": {"filters": {}}})", R"({"options": {"filters": [{"name": "x"}]}})",
                          R"({"options": {"filters": [{"name": "x", "extensions": [1]}]}})"}) {
    EXPECT_FALSE(parse_open_dialog_options(bad).ok()) << bad;
  }
}

TEST(DialogOptions, ExtensionsMatchWhateverTheirCase) {
  EXPECT_EQ(extension_glob("mp4"), "*.[mM][pP]4");
  struct Case {
    const char* extension;
    const char* name;
    bool matches;
  } cases[] = {
      {"mp4", "holiday.MP4", true},  {"mp4", "holiday.mp4", true}, {"mp4", "holiday.Mp4", true},
      {"mp4", "holiday.mp3", false}, {"mp4", "holidaymp4", false}, {"jpeg", "a.b.JPEG", true},
      {"m4a", "song.M4A", true},     {"tiff", "scan.tif", false},
  };
  for (const auto& c : cases) {
    // With fnmatch flags of zero the leading star also spans dots, so "a.b.JPEG" matches.
    // "holidaymp4" fails for lack of a dot, and "scan.tif" fails for lack of the last letter.
    EXPECT_EQ(fnmatch(extension_glob(c.extension).c_str(), c.name, 0) == 0, c.matches) << c.name;
  }
}

}  // namespace
}  // namespace shell
