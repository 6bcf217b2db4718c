// Opening a URL with the desktop's default application, within the URL
// scope: the opener plugin's open_url and the window's link interception
// both go through here.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace shell::plugins {

// Main thread only. Fails with "Not allowed to open url <url>" outside the
// scope, or with the desktop's reason when nothing could open it.
Status open_url_in_scope(const std::vector<std::string>& url_scope, const std::string& url);

}  // namespace shell::plugins
