/*
 * Decodes the d= parameter of GET /chart into the document text. Text that is not Base64url of a
 * raw-deflate stream fails with 400, and an oversize result fails with 413.
 */
#include "service/urlforms.h"

#include "platform/encoders/base64.h"
#include "service/compression.h"
#include "service/problem.h"

namespace pv::service {

std::string DocumentOfD(std::string_view d, std::size_t maxBytes) {
    const auto bytes = DecodeBase64Url(d);
    std::string document;
    const InflateFault fault = bytes ? InflateRaw(*bytes, maxBytes, document) : InflateFault::Malformed;
    if (fault == InflateFault::TooLarge) Fail(413, TooLargeText(maxBytes));
    if (fault == InflateFault::Malformed) Fail(400, "d= is not Base64url of raw-deflate compressed bytes.");
    return document;
}

}  // namespace pv::service
