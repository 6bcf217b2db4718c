/*
 * Tests decode_base64 against known encodings, covering every padding form and high-bit bytes. It
 * also checks that each non-canonical or malformed input is refused with its exact message.
 */
#include "commands/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vellarion_lib::commands {
namespace {

struct Decoded {
  std::string text;
  std::string bytes;
};

TEST(DecodeBase64, DecodesCanonicalText) {
  // "AAE=" shows the unused-bit rule passing: symbols 0, 0 and 4 pack to 4, whose low two bits are
  // zero, and the shift by 6 gives the bytes 0x00 and 0x01. That expected string needs its
  // explicit length because it holds a NUL.
  const Decoded cases[] = {
      {"", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"YWJjZGVm", "abcdef"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAE=", std::string("\x00\x01", 2)},
  };
  for (const auto& c : cases) {
    auto bytes = decode_base64(c.text);
    ASSERT_TRUE(bytes.ok()) << c.text << ": " << bytes.error();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.bytes) << c.text;
  }
}

struct Rejected {
  std::string text;
  std::string error;
};

TEST(DecodeBase64, RefusesEverythingButTheCanonicalSpelling) {
  // The length check runs before any symbol is looked at, so the blank in "YW Jj" is never
  // reached, while the four-character "YW J" fails on it.
  const Rejected cases[] = {
      {"YQ", "invalid length 2: padded base64 has a multiple of 4 characters"},
      {"YWJ", "invalid length 3: padded base64 has a multiple of 4 characters"},
      {"YR==", "invalid last symbol 'R' at offset 1: its unused bits are not zero"},
      {"YWJ=", "invalid last symbol 'J' at offset 2: its unused bits are not zero"},
      {"Y===", "invalid padding at offset 1"},
      {"YQ=a", "invalid padding at offset 2"},
      {"YQ==YWJj", "invalid padding at offset 2"},
      {"====", "invalid padding at offset 0"},
      {"YW Jj", "invalid length 5: padded base64 has a multiple of 4 characters"},
      {"YW J", "invalid symbol byte 0x20 at offset 2"},
      {"YWJ\n", "invalid symbol byte 0x0a at offset 3"},
      {"YW-_", "invalid symbol '-' at offset 2"},
  };
  for (const auto& c : cases) {
    auto bytes = decode_base64(c.text);
    ASSERT_FALSE(bytes.ok()) << c.text;
    EXPECT_EQ(bytes.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace vellarion_lib::commands
