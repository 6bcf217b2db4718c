#include "media_server/path_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace vellarion_lib::media_server {
namespace {

struct DecodeCase {
  std::string target;
  std::string expected;
};

class PathDecodingTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(PathDecodingTest, DecodesTheTarget) {
  EXPECT_EQ(decode_request_path(GetParam().target), GetParam().expected) << GetParam().target;
}

// Escapes and UTF-8 repair in themselves are covered by text_encoding_test;
// these are the leading "/", the query left in place and repair after decoding.
INSTANTIATE_TEST_SUITE_P(Targets, PathDecodingTest,
                         testing::Values(DecodeCase{"/%2Fhome%2Fa%20b.mp4", "/home/a b.mp4"},
                                         DecodeCase{"//home", "/home"}, DecodeCase{"home", "home"}, DecodeCase{"", ""},
                                         DecodeCase{"/", ""}, DecodeCase{"/a.mp4?x=1", "a.mp4?x=1"},
                                         DecodeCase{"/a%zz", "a%zz"}, DecodeCase{"/%C3%A9", "\xC3\xA9"},
                                         DecodeCase{"/%FF", "\xEF\xBF\xBD"}, DecodeCase{"/a%C3", "a\xEF\xBF\xBD"},
                                         DecodeCase{"/%E2%82x", "\xEF\xBF\xBDx"}));

}  // namespace
}  // namespace vellarion_lib::media_server
