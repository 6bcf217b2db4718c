// What the app scheme serves for a request path: the embedded file, with the
// fallbacks that let every in-page route load the start page.
#pragma once

#include <string>
#include <string_view>

#include "schemes/asset_table.h"

namespace shell {

// The page's origin; local storage is keyed by it, so it never changes.
inline constexpr std::string_view APP_SCHEME = "vellarion";
inline constexpr std::string_view APP_ORIGIN = "vellarion://localhost";

// Drops one trailing "/", maps "" to the start page, then tries the path,
// the path + ".html", the path + "/index.html" and last "/index.html".
// Returns null only when the table has no start page.
const EmbeddedAsset* lookup_embedded(const AssetTable& table, std::string_view request_path);

// The MIME type that a served file's extension calls for.
std::string mime_type_for(std::string_view path);

}  // namespace shell
