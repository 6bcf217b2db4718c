/*
 * Turns a described navigation into a verdict. App URIs in the same window are allowed, plain left
 * clicks on a few external schemes are opened elsewhere, and everything else is refused.
 */
#include "window/link_policy.h"

#include <array>
#include <cctype>
#include <string>

#include "schemes/app_scheme.h"

namespace shell {

namespace {

bool has_external_scheme(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(uri.substr(0, colon));
  // The scheme is lowered before comparing, so "TEL:123" matches tel.
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static constexpr std::array<std::string_view, 4> EXTERNAL = {"http", "https", "mailto", "tel"};
  for (std::string_view s : EXTERNAL) {
    if (scheme == s) return true;
  }
  return false;
}

}  // namespace

bool is_app_uri(std::string_view uri) {
  if (uri.substr(0, APP_ORIGIN.size()) != APP_ORIGIN) return false;
  // The origin must be followed by '/' or by the end, so a longer host that merely starts with the
  // origin's text, like the test's "localhostevil", is not the app.
  return uri.size() == APP_ORIGIN.size() || uri[APP_ORIGIN.size()] == '/';
}

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  // A new-window request is never allowed, even for an app URI; it can only open externally or be
  // refused.
  if (!request.new_window && is_app_uri(request.uri)) return NavigationVerdict::Allow;
  bool plain_left_click = request.link_click && request.mouse_button == 1 && !request.meta_or_alt;
  if (plain_left_click && has_external_scheme(request.uri)) return NavigationVerdict::OpenExternally;
  return NavigationVerdict::Refuse;
}

}  // namespace shell
