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

INSTANTIATE_TEST_SUITE_P(Targets, PathDecodingTest,
                         testing::Values(DecodeCase{"/%2Fhome%2Fa%20b.mp4", "/home/a b.mp4"},
                                         DecodeCase{"/%2fhome%2fx", "/home/x"}, DecodeCase{"//home", "/home"},
                                         DecodeCase{"home", "home"}, DecodeCase{"", ""}, DecodeCase{"/a+b", "a+b"},
                                         DecodeCase{"/a%zz", "a%zz"}, DecodeCase{"/a%4", "a%4"},
                                         DecodeCase{"/a%", "a%"}, DecodeCase{"/%%41", "%A"},
                                         DecodeCase{"/a.mp4?x=1", "a.mp4?x=1"}, DecodeCase{"/a%3Fb#c", "a?b#c"},
                                         DecodeCase{"/%00", std::string(1, '\0')}, DecodeCase{"/%C3%A9", "\xC3\xA9"},
                                         DecodeCase{"/%F0%9F%8E%AC", "\xF0\x9F\x8E\xAC"}));

// Each maximal invalid subsequence becomes one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    InvalidUtf8, PathDecodingTest,
    testing::Values(DecodeCase{"/%FF", "\xEF\xBF\xBD"}, DecodeCase{"/a%C3", "a\xEF\xBF\xBD"},
                    DecodeCase{"/%C3%28", "\xEF\xBF\xBD("}, DecodeCase{"/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
                    DecodeCase{"/%E2%82", "\xEF\xBF\xBD"}, DecodeCase{"/%E2%82x", "\xEF\xBF\xBDx"},
                    DecodeCase{"/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                    DecodeCase{"/%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                    DecodeCase{"/%F0%9F%8E", "\xEF\xBF\xBD"}, DecodeCase{"/%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD"}));

}  // namespace
}  // namespace vellarion_lib::media_server
