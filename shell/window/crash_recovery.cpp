/*
 * Decides and builds the window's answer to a dead web process. CrashRecovery::on_crash compares
 * each crash's time with the crash before it to choose between a reload and the crash page.
 * reload_uri builds the address to reload, and crash_page_html builds the page shown instead,
 * passing all the text it inserts through escape_html. The only state is the time of the last
 * crash, which each CrashRecovery keeps for itself.
 */
#include "window/crash_recovery.h"

#include "window/link_policy.h"

namespace shell {

CrashResponse CrashRecovery::on_crash(Clock::time_point now) {
  // The comparison is strictly less than. With crashes at 100 s and 159 s the second is repeated
  // (59 s apart), but a crash at 219 s after that is not (exactly 60 s). The first crash ever has
  // no time before it, so it reloads.
  bool repeated = last_crash_ && now - *last_crash_ < REPEATED_CRASH_WINDOW;
  // The time is recorded on every crash, repeated or not, so the window is always measured from
  // the latest one.
  last_crash_ = now;
  return repeated ? CrashResponse::ShowCrashPage : CrashResponse::Reload;
}

std::string reload_uri(std::string_view shown_uri, std::string_view start_uri, PageCrash crash) {
  std::string_view page = is_app_uri(shown_uri) ? shown_uri : start_uri;
  page = page.substr(0, page.find_first_of("?#"));
  std::string uri(page);
  uri += '?';
  uri += RELOADED_AFTER_KEY;
  uri += crash == PageCrash::OutOfMemory ? "=memory" : "=crash";
  return uri;
}

std::string escape_html(std::string_view text) {
  std::string out;
  // Escaping only lengthens the text, so the input's size is a lower bound.
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Both the reason and start_uri, which stands in the form's action attribute, pass through
// escape_html. The Content-Security-Policy allows no script and only inline styles, and lets the
// form submit only to the vellarion: scheme.
std::string crash_page_html(PageCrash crash, std::string_view start_uri) {
  std::string reason = crash == PageCrash::OutOfMemory ? "The page ran out of memory" : "The page crashed";
  reason += " again soon after it was reloaded, so it was not reloaded once more.";
  // No script at all; the button is a form that opens the start page.
  return "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
         "form-action vellarion:\">"
         "<title>Vellarion</title><style>"
         "html{background:#0a0a0b;color:#d4d4d8;font:15px/1.5 Inter,system-ui,sans-serif;height:100%}"
         "body{margin:0;height:100%;display:flex;align-items:center;justify-content:center}"
         "main{max-width:28rem;padding:2rem}h1{font-size:1.1rem;color:#fafafa;margin:0 0 .5rem}"
         "p{margin:0 0 1.25rem;color:#a1a1aa}"
         "button{font:inherit;color:#fff;background:#f3330f;border:0;border-radius:.5rem;padding:.5rem 1.1rem;"
         "cursor:pointer}button:focus-visible{outline:2px solid #fafafa;outline-offset:2px}"
         "</style></head><body><main><h1>The page stopped</h1><p>" +
         escape_html(reason) +
         " Your saved workflows and history are kept.</p>"
         "<form method=\"get\" action=\"" +
         escape_html(start_uri) + "\"><button type=\"submit\" autofocus>Reload</button></form></main></body></html>";
}

}  // namespace shell
