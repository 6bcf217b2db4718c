// Finishing a custom-scheme request with a status, headers and a body.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shell {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Answers with `body` held in memory; the response reads the body's own
// storage, without a copy.
void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers, std::string body);
void finish_with_bytes(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                       std::vector<std::uint8_t> body);

// Answers with a stream of known length (the stream is not consumed here).
void finish_with_stream(WebKitURISchemeRequest* request, int status, const HeaderList& headers, GInputStream* stream,
                        gint64 length);

}  // namespace shell
