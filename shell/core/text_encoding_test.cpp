/*
 * Table-driven checks of percent_decode and lossy_utf8; every row pairs an input with its exact
 * expected output, and the input goes into the failure message so a failing row names itself.
 */
#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace shell {
namespace {

using namespace std::string_literals;

// The text lossy_utf8 puts in place of each fault; expected outputs concatenate one copy per
// fault.
const std::string FFFD = "\xEF\xBF\xBD";

TEST(PercentDecode, DecodesEachEscapeAndLeavesTheRestAsWritten) {
  // Bad escapes such as "%zz", "%4" or a lone "%" pass through as written, and '+' stays a plus;
  // in "%%41" the first '%' fails and the second still decodes.
  const std::pair<std::string, std::string> cases[] = {
      {"%2Fhome%2Fa%20b.mp4", "/home/a b.mp4"},
      {"%2fhome%2fx", "/home/x"},  // either case of hex digit
      {"a+b", "a+b"},
      {"a%zz", "a%zz"},
      {"a%4", "a%4"},
      {"a%", "a%"},
      {"%%41", "%A"},
      {"a%3Fb#c", "a?b#c"},
      {"%00", "\0"s},
      {"%C3%A9", "\xC3\xA9"},
      {"%F0%9F%8E%AC", "\xF0\x9F\x8E\xAC"},
      {"%FF", "\xFF"},  // bytes, not yet text
      {"", ""},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(percent_decode(text), bytes) << text;
}

TEST(LossyUtf8, KeepsValidTextAndReplacesEachMaximalIllFormedSubpart) {
  // A cut sequence counts as one fault, while over-long, surrogate and out-of-range forms give one
  // fault per byte.
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ana/Documents/Bild.png", "/home/ana/Documents/Bild.png"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xE0\xA0\x80\xF4\x8F\xBF\xBF", "\xE0\xA0\x80\xF4\x8F\xBF\xBF"},  // lowest three-byte, highest four-byte
      {"a\0b"s, "a\0b"s},
      {"", ""},
      {"\xFF", FFFD},
      {"a\xFFz", "a" + FFFD + "z"},
      {"\xF5", FFFD},
      {"a\xC3", "a" + FFFD},
      {"\xC3(", FFFD + "("},
      {"\xE2\x82", FFFD},  // a cut sequence is one fault
      {"a\xE2\x82z", "a" + FFFD + "z"},
      {"\xF0\x9F\x8E", FFFD},
      {"end\xF0\x9F", "end" + FFFD},
      {"\x80\x80", FFFD + FFFD},
      {"\xC0\xAF", FFFD + FFFD},                        // over-long two-byte form
      {"\xE0\x9F\x80", FFFD + FFFD + FFFD},             // over-long three-byte form
      {"\xED\xA0\x80", FFFD + FFFD + FFFD},             // surrogates are not UTF-8
      {"\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},  // above U+10FFFF
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(lossy_utf8(bytes), text) << bytes;
}

}  // namespace
}  // namespace shell
