// What the window does when the web process behind its page dies (a crash,
// the system's memory limit): reload the interface, whose stores and history
// live outside the page, and say so once; when it dies again soon after, show
// a plain page with the reason and a Reload button instead of reloading in a
// loop. Free of GTK: the window calls it from WebKit's signal.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

enum class PageCrash { Crashed, OutOfMemory };

enum class CrashResponse { Reload, ShowCrashPage };

// A second crash this soon after the one before shows the crash page.
inline constexpr std::chrono::seconds REPEATED_CRASH_WINDOW{60};

// The query key of the page reloaded after a crash; its value ("crash" or
// "memory") tells the interface once why the page was reloaded.
inline constexpr std::string_view RELOADED_AFTER_KEY = "reloaded-after";

class CrashRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  CrashResponse on_crash(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_crash_;
};

// The page to load again: the app's page that was shown (so its in-page
// route), else the start page, with RELOADED_AFTER_KEY as its only query.
// Never a page outside the app's origin.
std::string reload_uri(std::string_view shown_uri, std::string_view start_uri, PageCrash crash);

// The plain page shown instead of a reload: no script, the reason escaped,
// and a Reload button that opens `start_uri`.
std::string crash_page_html(PageCrash crash, std::string_view start_uri);

// Text made safe to stand in HTML text and attribute values.
std::string escape_html(std::string_view text);

}  // namespace shell
