// What happens to a navigation of the window's web view. The window never
// leaves the app's own origin: a link click that would leave it opens in the
// default application instead (http, https, mailto and tel links, clicked
// with the left button and without Meta or Alt); everything else that would
// leave the origin (a dropped file, a script's navigation) is refused.
#pragma once

#include <string_view>

namespace shell {

enum class NavigationVerdict { Allow, OpenExternally, Refuse };

struct NavigationRequest {
  std::string_view uri;
  bool new_window = false;    // target "_blank" or window.open
  bool link_click = false;    // the user clicked a link
  unsigned mouse_button = 0;  // 1 = left
  bool meta_or_alt = false;
};

NavigationVerdict decide_navigation(const NavigationRequest& request);

// True when `uri` lies at the app's own origin.
bool is_app_uri(std::string_view uri);

}  // namespace shell
