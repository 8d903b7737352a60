// Compressed bodies: gzip for answers, raw deflate for documents in a URL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pv::service {

std::string Gzip(std::string_view data);

// Whether a request's Accept-Encoding takes gzip (RFC 9110, 12.5.3): gzip or x-gzip named, in
// any case, with a weight above 0, or not named and `*` with a weight above 0. An item whose
// weight is no qvalue counts as not sent.
bool AcceptsGzip(std::string_view acceptEncoding);

// The bytes raw-deflate `data` stands for; nothing when it is no such stream or
// would inflate beyond `limit` bytes.
enum class InflateFault { None, Malformed, TooLarge };
InflateFault InflateRaw(std::span<const std::uint8_t> data, std::size_t limit, std::string& out);

}  // namespace pv::service
