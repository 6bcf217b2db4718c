// The two custom schemes: "vellarion" serves the embedded interface (and
// carries the command bridge), "asset" serves local files within the scope.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "ipc/bridge.h"
#include "schemes/asset_scope.h"
#include "schemes/asset_table.h"

namespace shell {

struct AppSchemeState {
  const AssetTable* assets = nullptr;
  std::function<WebKitWebView*()> main_view;  // null until the window exists
  std::string window_label;
  CallSink calls;
};

void register_schemes(WebKitWebContext* context, AppSchemeState* app_state, const AssetScope* asset_scope);

}  // namespace shell
