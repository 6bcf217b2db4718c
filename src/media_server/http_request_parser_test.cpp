/*
 * Tests the HTTP request-head parser. find_head_end is checked for the offset just past the blank
 * line that ends a head. parse_request_head is driven through a table of HeadCase rows, each
 * naming either the HeadError expected or the target, minor version and headers a successful parse
 * must yield.
 */
#include "media_server/http_request_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellarion_lib::media_server {
namespace {

using namespace std::string_literals;

TEST(FindHeadEnd, FindsTheEmptyLineThatEndsTheHead) {
  // The offset is counted past the blank line: the 14-byte request line plus CRLF is 16, "Host: x"
  // plus CRLF is 25, and the final CRLF makes 27. "next" is not counted.
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\r\nHost: x\r\n\r\nnext"), 27u);
  // Bare line feeds end lines too: 15 + 8 + 1 gives 24.
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\nHost: x\n\nnext"), 24u);
  // A leading empty line does not end the head, but it is counted: 2 + 16 + 2 = 20.
  EXPECT_EQ(find_head_end("\r\nGET / HTTP/1.1\r\n\r\n"), 20u);
  // A trailing carriage return without its line feed leaves the head incomplete.
  EXPECT_EQ(find_head_end("GET / HTTP/1.1\r\nHost: x\r\n\r"), std::nullopt);
  EXPECT_EQ(find_head_end("\r\n\r\n"), std::nullopt);
}

// When error is set, the other fields are not checked; headers are compared in order as name/value
// pairs.
struct HeadCase {
  std::string head;
  std::optional<HeadError> error;  // nothing: parses
  std::string target = {};
  int minor = 1;
  std::vector<std::pair<std::string, std::string>> headers = {};
};

class ParseHeadTest : public testing::TestWithParam<HeadCase> {};

TEST_P(ParseHeadTest, ReadsOrRejectsTheHead) {
  const HeadCase& c = GetParam();
  ParsedHead parsed = parse_request_head(c.head);
  if (c.error) {
    ASSERT_FALSE(parsed.request) << c.head;
    EXPECT_EQ(parsed.error, *c.error) << c.head;
    return;
  }
  ASSERT_TRUE(parsed.request) << c.head;
  EXPECT_EQ(parsed.request->target, c.target);
  EXPECT_EQ(parsed.request->http_minor, c.minor);
  std::vector<std::pair<std::string, std::string>> headers;
  for (const Header& h : parsed.request->headers) headers.emplace_back(h.name, h.value);
  EXPECT_EQ(headers, c.headers);
}

// Builds a head with count headers named X-0 up to X-(count-1), each with the value v.
std::string many_headers(std::size_t count) {
  std::string head = "GET / HTTP/1.1\r\n";
  for (std::size_t i = 0; i < count; ++i) head += "X-" + std::to_string(i) + ": v\r\n";
  return head + "\r\n";
}

// Header values lose outer spaces and tabs but keep inner ones, and the target stays
// percent-encoded. A hundred headers parse, while 101 give too_large.
INSTANTIATE_TEST_SUITE_P(
    Heads, ParseHeadTest,
    testing::Values(HeadCase{"GET /%2Fa?b HTTP/1.1\r\nHost: h\r\nRange:  bytes= 0-1 \t\r\n\r\n",
                             std::nullopt,
                             "/%2Fa?b",
                             1,
                             {{"Host", "h"}, {"Range", "bytes= 0-1"}}},
                    HeadCase{"HEAD x HTTP/1.0\nrange:bytes=0-\n\n", std::nullopt, "x", 0, {{"range", "bytes=0-"}}},
                    HeadCase{"\r\nGET / HTTP/1.1\r\nEmpty:\r\n\r\n", std::nullopt, "/", 1, {{"Empty", ""}}},
                    HeadCase{"GET / HTTP/1.1\r\n\r\n", std::nullopt, "/", 1},
                    HeadCase{many_headers(100), std::nullopt, "/", 1,
                             [] {
                               // Mirrors many_headers(100), so the parse must keep all hundred
                               // headers in order.
                               std::vector<std::pair<std::string, std::string>> h;
                               for (int i = 0; i < 100; ++i) h.emplace_back("X-" + std::to_string(i), "v");
                               return h;
                             }()},
                    HeadCase{many_headers(101), HeadError::too_large},
                    HeadCase{"GET /" + std::string(kMaxHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", HeadError::too_large},
                    HeadCase{"GET / HTTP/2.0\r\n\r\n", HeadError::unsupported_version},
                    HeadCase{"GET / HTTP/1.1 \r\n\r\n", HeadError::malformed},
                    HeadCase{"GET /a b HTTP/1.1\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET  / HTTP/1.1\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\nNo colon\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\nName : v\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\nA: b\0c\r\n\r\n"s, HeadError::malformed},
                    HeadCase{"G(T / HTTP/1.1\r\n\r\n", HeadError::malformed},
                    HeadCase{"GET / HTTP/1.1\r\n\r\nextra", HeadError::malformed}));

}  // namespace
}  // namespace vellarion_lib::media_server
