// The document of GET /chart?d=...: Base64url of the document's raw-deflate
// bytes, short enough for an <img src> in an e-mail. (json=... needs nothing but
// the URL decoding the HTTP library does.)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pv::service {

// Throws ProblemError: 400 for text that is no such thing, 413 when the document
// would be longer than `maxBytes`.
std::string DocumentOfD(std::string_view d, std::size_t maxBytes);

}  // namespace pv::service
