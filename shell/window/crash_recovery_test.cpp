/*
 * Checks the crash decision against fixed times on the steady clock, checks the reload address
 * against a table of shown pages, and checks that the crash page has no script and escapes the
 * start URI.
 */
#include "window/crash_recovery.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

using std::chrono::seconds;
constexpr std::string_view START = "vellarion://localhost/index.html";

TEST(CrashRecovery, ReloadsUnlessTheCrashComesSoonAfterTheOneBefore) {
  CrashRecovery recovery;
  // A zero time point serves as a fixed base, since on_crash only looks at differences between
  // times.
  const CrashRecovery::Clock::time_point start{};
  EXPECT_EQ(recovery.on_crash(start + seconds(100)), CrashResponse::Reload);
  // This crash is 59 seconds after the one at 100, inside the 60-second window.
  EXPECT_EQ(recovery.on_crash(start + seconds(159)), CrashResponse::ShowCrashPage);
  // The crash page's Reload brought the page back; the next crash, a minute on, reloads.
  EXPECT_EQ(recovery.on_crash(start + seconds(219)), CrashResponse::Reload);
  // This crash is 681 seconds after the one before, far outside the window.
  EXPECT_EQ(recovery.on_crash(start + seconds(900)), CrashResponse::Reload);
}

TEST(CrashRecovery, ReloadsTheShownRouteOfTheAppOnly) {
  struct Case {
    std::string_view shown;
    PageCrash crash;
    std::string_view reload;
  } cases[] = {
      {"vellarion://localhost/canvas", PageCrash::Crashed, "vellarion://localhost/canvas?reloaded-after=crash"},
      {"vellarion://localhost/settings?x=1#top", PageCrash::OutOfMemory,
       "vellarion://localhost/settings?reloaded-after=memory"},
      {"vellarion://localhost/?reloaded-after=crash", PageCrash::Crashed,
       "vellarion://localhost/?reloaded-after=crash"},
      {"", PageCrash::Crashed, "vellarion://localhost/index.html?reloaded-after=crash"},
      {"https://example.org/canvas", PageCrash::Crashed, "vellarion://localhost/index.html?reloaded-after=crash"},
      {"vellarion://localhostevil/x", PageCrash::Crashed, "vellarion://localhost/index.html?reloaded-after=crash"},
  };
  // Each shown page goes through reload_uri with START as the start page. Empty, non-app and
  // look-alike hosts all fall back to START's path, and an existing reloaded-after query is
  // replaced rather than added to.
  for (const auto& c : cases) EXPECT_EQ(reload_uri(c.shown, START, c.crash), c.reload) << c.shown;
}

TEST(CrashRecovery, TheCrashPageHasNoScriptAndReloadsTheStartPage) {
  for (PageCrash crash : {PageCrash::Crashed, PageCrash::OutOfMemory}) {
    std::string page = crash_page_html(crash, START);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(page.find("<form method=\"get\" action=\"vellarion://localhost/index.html\">"), std::string::npos);
    EXPECT_NE(page.find(">Reload</button>"), std::string::npos);
  }
  EXPECT_NE(crash_page_html(PageCrash::OutOfMemory, START).find("ran out of memory"), std::string::npos);
  // All five escaped characters appear in this one string, so each replacement is checked.
  EXPECT_EQ(escape_html(R"x(<img src=x onerror="a('b')">&)x"),
            "&lt;img src=x onerror=&quot;a(&#39;b&#39;)&quot;&gt;&amp;");
  // A start URI built to close the action attribute and open a tag must show up escaped in the
  // page.
  EXPECT_NE(crash_page_html(PageCrash::Crashed, "vellarion://localhost/\"><b>").find("/&quot;&gt;&lt;b&gt;"),
            std::string::npos);
}

}  // namespace
}  // namespace shell
