/*
 * Checks usable_range against a table of header values and file sizes, with one parameterised test
 * per row. Each row gives the value, the file size and the expected range or none. A failure
 * prints the value and size so the row can be found.
 */
#include "media_server/range_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellarion_lib::media_server {
namespace {

struct RangeCase {
  std::string value;
  std::uint64_t size;
  std::optional<ByteRange> expected;
};

class RangeRuleTest : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeRuleTest, NamesTheBytesOrNothing) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(usable_range(c.value, c.size), c.expected) << "value '" << c.value << "', size " << c.size;
}

constexpr auto none = std::nullopt;

// The rows cover suffix ranges clamped to the file, where -500 on 100 bytes gives 0-99, and an end
// past the file cut to its last byte. They cover a dash-less value read as start-only, leading
// zeros and plus signs, and the overflow edge where 2^64 - 1 parses and one more does not. The
// last row starts on the last byte of the largest possible file, whose range is then one byte
// long.
INSTANTIATE_TEST_SUITE_P(
    Values, RangeRuleTest,
    testing::Values(
        // usable, on a 100-byte file
        RangeCase{"bytes=0-", 100, ByteRange{0, 99}}, RangeCase{"bytes=0-1", 100, ByteRange{0, 1}},
        RangeCase{"bytes=50-1000", 100, ByteRange{50, 99}}, RangeCase{"bytes=-30", 100, ByteRange{70, 99}},
        RangeCase{"bytes=-500", 100, ByteRange{0, 99}}, RangeCase{"bytes=+5-+9", 100, ByteRange{5, 9}},
        RangeCase{"bytes=7", 100, ByteRange{7, 99}}, RangeCase{"bytes=99-99", 100, ByteRange{99, 99}},
        RangeCase{"bytes=-100", 100, ByteRange{0, 99}},
        RangeCase{"bytes=0-18446744073709551615", 100, ByteRange{0, 99}},
        RangeCase{"bytes=0007-0009", 100, ByteRange{7, 9}},
        // unusable: the whole file goes out
        RangeCase{"bytes=100-", 100, none}, RangeCase{"bytes=60-50", 100, none}, RangeCase{"bytes=-0", 100, none},
        RangeCase{"bytes=-", 100, none}, RangeCase{"bytes=", 100, none}, RangeCase{"bytes=0-1,5-6", 100, none},
        RangeCase{"bytes= 0-1", 100, none}, RangeCase{"bytes=0-1 ", 100, none}, RangeCase{"Bytes=0-1", 100, none},
        RangeCase{"bytes=x-1", 100, none}, RangeCase{"bytes=1-x", 100, none}, RangeCase{"bytes=+-5", 100, none},
        RangeCase{"bytes=5-+", 100, none}, RangeCase{"bytes=++5-9", 100, none}, RangeCase{"bytes=-5-9", 100, none},
        RangeCase{"bytes=99999999999999999999-", 100, none}, RangeCase{"bytes=0-18446744073709551616", 100, none},
        RangeCase{"items=0-1", 100, none}, RangeCase{"bytes", 100, none}, RangeCase{"", 100, none},
        // an empty file has no range at all
        RangeCase{"bytes=0-", 0, none}, RangeCase{"bytes=-5", 0, none},
        // the largest start there can be
        RangeCase{"bytes=18446744073709551614-", 18446744073709551615ULL,
                  ByteRange{18446744073709551614ULL, 18446744073709551614ULL}}));

}  // namespace
}  // namespace vellarion_lib::media_server
