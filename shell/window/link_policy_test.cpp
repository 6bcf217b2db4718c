/*
 * Runs a table of navigation requests through decide_navigation and checks each verdict. Each
 * request is given as uri, new_window, link_click, mouse_button and meta_or_alt.
 */
#include "window/link_policy.h"

#include <gtest/gtest.h>

TEST(LinkPolicy, TheWindowNeverLeavesTheAppOrigin) {
  using V = shell::NavigationVerdict;
  // The cases cover app pages, a look-alike host, external links in the same window or a new one,
  // held modifiers, a middle button, a script's navigation, a file link, a second app window and a
  // javascript: URI.
  struct Case {
    shell::NavigationRequest request;
    V verdict;
  } cases[] = {
      {{"vellarion://localhost/index.html", false, false, 0, false}, V::Allow},
      {{"vellarion://localhost/canvas", false, true, 1, false}, V::Allow},
      {{"vellarion://localhostevil/x", false, false, 0, false}, V::Refuse},
      {{"https://fal.ai/dashboard", true, true, 1, false}, V::OpenExternally},  // target _blank
      {{"https://example.org/", false, true, 1, false}, V::OpenExternally},     // same-window link
      {{"mailto:a@b.c", true, true, 1, false}, V::OpenExternally},
      {{"TEL:123", false, true, 1, false}, V::OpenExternally},
      {{"https://example.org/", true, true, 1, true}, V::Refuse},               // Meta or Alt held
      {{"https://example.org/", true, true, 2, false}, V::Refuse},              // middle button
      {{"https://example.org/", false, false, 0, false}, V::Refuse},            // script navigation
      {{"file:///etc/passwd", false, true, 1, false}, V::Refuse},               // dropped file, file link
      {{"vellarion://localhost/index.html", true, true, 1, false}, V::Refuse},  // no second window
      {{"javascript:alert(1)", false, true, 1, false}, V::Refuse},
  };
  // The URI is printed with any failure, so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(shell::decide_navigation(c.request), c.verdict) << c.request.uri;
}
