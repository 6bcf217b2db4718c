#include "commands/path_text.h"

#include <gtest/gtest.h>

namespace vellarion_lib::commands {
namespace {

TEST(LossyUtf8, KeepsValidTextAndReplacesEachIllFormedPart) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ana/Documents/Bild.png", "/home/ana/Documents/Bild.png"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"a\xffz", "a\xef\xbf\xbdz"},
      {"a\xe2\x82z", "a\xef\xbf\xbdz"},                  // a cut three-byte sequence is one fault
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogates are not UTF-8
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},          // over-long form
      {"end\xf0\x9f", "end\xef\xbf\xbd"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(lossy_utf8(bytes), text) << bytes;
}

}  // namespace
}  // namespace vellarion_lib::commands
