// Finishing a custom-scheme request with a status, headers and a body.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace shell {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers with `body` held in memory.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers, std::string body);

// Answers with a stream of known length (the stream is not consumed here).
void finish_with_stream(WebKitURISchemeRequest* request, int status, const HeaderList& headers, GInputStream* stream,
                        gint64 length);

}  // namespace shell
