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

// The bytes raw-deflate `data` stands for; nothing when it is no such stream or
// would inflate beyond `limit` bytes.
enum class InflateFault { None, Malformed, TooLarge };
InflateFault InflateRaw(std::span<const std::uint8_t> data, std::size_t limit, std::string& out);

}  // namespace pv::service
