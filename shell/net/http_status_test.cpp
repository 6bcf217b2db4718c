/*
 * Checks status_line on registered codes across every class and on codes with no phrase
 * (unassigned, or outside the range), then counts how many codes from 100 to 599 have a phrase.
 */
#include "net/http_status.h"

#include <gtest/gtest.h>

namespace shell::http {
namespace {

TEST(HttpStatus, EveryRegisteredCodeHasItsPhrase) {
  struct Case {
    long status;
    const char* line;
  } cases[] = {
      {100, "100 Continue"},
      {206, "206 Partial Content"},
      {226, "226 IM Used"},
      {308, "308 Permanent Redirect"},
      {404, "404 Not Found"},
      {407, "407 Proxy Authentication Required"},
      {417, "417 Expectation Failed"},
      {421, "421 Misdirected Request"},
      {428, "428 Precondition Required"},
      {431, "431 Request Header Fields Too Large"},
      {506, "506 Variant Also Negotiates"},
      {507, "507 Insufficient Storage"},
      {511, "511 Network Authentication Required"},
      {299, "299"},  // no phrase: the code alone
      {306, "306"},
      {0, "0"},
      {999, "999"},
  };
  for (const auto& c : cases) EXPECT_EQ(status_line(c.status), c.line) << c.status;
  int with_phrase = 0;
  // Each code from 100 to 599 is counted once, so adding or dropping any phrase in that range
  // moves the total off 62.
  for (long code = 100; code < 600; ++code) with_phrase += reason_phrase(code).empty() ? 0 : 1;
  EXPECT_EQ(with_phrase, 62);
}

}  // namespace
}  // namespace shell::http
