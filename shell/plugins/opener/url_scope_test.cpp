/*
 * Runs a table of URLs against the app's configured URL scope from permission_table.h. Accepted
 * URLs must come back with a lower-cased scheme, and refused ones must fail with the exact refusal
 * message.
 */
#include "plugins/opener/url_scope.h"

#include <gtest/gtest.h>

#include <string>

#include "permission_table.h"

TEST(UrlScope, OnlyMailTelephoneAndWebAddresses) {
  struct Case {
    const char* url;
    const char* opened;  // nullptr: refused
  } cases[] = {
      {"https://vellarion.example/changelog/v0.1.3", "https://vellarion.example/changelog/v0.1.3"},
      {"http://127.0.0.1:8080/x?y=1#z", "http://127.0.0.1:8080/x?y=1#z"},
      {"mailto:team@vellarion.example", "mailto:team@vellarion.example"},
      {"tel:+4912345", "tel:+4912345"},
      {"HTTPS://Example.org/Path", "https://Example.org/Path"},  // schemes compare without case
      {"Mailto:a@b.c", "mailto:a@b.c"},
      {"file:///etc/passwd", nullptr},
      {"FILE:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"ftp://example.org/", nullptr},
      {"https:example.org", nullptr},
      {"httpsx://example.org", nullptr},
      {" https://example.org", nullptr},
      {"https://example.org/\nfile:///etc/passwd", nullptr},
      {"https://exa mple.org", nullptr},
      {"", nullptr},
      {"/etc/passwd", nullptr},
  };
  // Cases with spaces or line breaks fail at the byte check before any pattern is tried, whatever
  // the scope allows.
  for (const auto& c : cases) {
    auto result = shell::url_in_scope(vellarion_config::url_scope(), c.url);
    if (c.opened == nullptr) {
      ASSERT_FALSE(result) << c.url;
      EXPECT_EQ(result.error(), std::string("Not allowed to open url ") + c.url);
    } else {
      ASSERT_TRUE(result) << c.url;
      EXPECT_EQ(*result, c.opened);
    }
  }
}
