/*
 * Tests the nesting bound on its own, and through parse_args, where the argument object itself
 * counts as the first level.
 */
#include "core/bounded_json.h"

#include <gtest/gtest.h>

#include <string>

#include "ipc/arguments.h"

namespace shell {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(BoundedJson, ReadsUpToTheLimitAndRefusesDeeperText) {
  // 128 nested arrays are exactly the limit; a dump of 256 brackets shows that every level was
  // kept.
  auto deepest = parse_bounded_json<nlohmann::ordered_json>(nested_arrays(128));
  ASSERT_TRUE(deepest) << deepest.error();
  EXPECT_EQ(deepest->dump().size(), 256u);

  // One level past the limit and one far past it both fail with the same message.
  for (std::size_t depth : {129u, 200'000u}) {
    auto deeper = parse_bounded_json<nlohmann::json>(nested_arrays(depth));
    ASSERT_FALSE(deeper) << depth;
    EXPECT_EQ(deeper.error(), "arrays and objects nested deeper than 128 levels");
  }
  // Broken text keeps the parser's own message.
  auto broken = parse_bounded_json<nlohmann::json>("{\"a\":");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("parse error"), std::string::npos) << broken.error();
}

TEST(PluginArguments, ADeepArgumentObjectIsRefusedWithItsReason) {
  struct Case {
    std::string text;
    std::string error;  // empty: read
  } cases[] = {
      {R"({"values": )" + nested_arrays(127) + "}", ""},
      {R"({"values": )" + nested_arrays(128) + "}",
       "invalid args for command `select`: arrays and objects nested deeper than 128 levels"},
      {R"({"values": )" + nested_arrays(200'000) + "}",
       "invalid args for command `select`: arrays and objects nested deeper than 128 levels"},
      {"[1]", "invalid args for command `select`: expected a JSON object"},
      {"{", "invalid args for command `select`: expected a JSON object"},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto args = parse_args<nlohmann::ordered_json>("select", c.text);
    if (c.error.empty()) {
      EXPECT_TRUE(args) << c.text.substr(0, 40) << ": " << args.error();
    } else {
      ASSERT_FALSE(args) << c.text.substr(0, 40);
      EXPECT_EQ(args.error(), c.error);
    }
  }
}

}  // namespace
}  // namespace shell
