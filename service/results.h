// The results of a document's gets as the body of the answer.
#pragma once

#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "service/reply.h"

namespace pv::service {

struct Result {
    std::string_view Member;
    Variant Value;
};

// One result as itself: a picture with its image type, SVG as image/svg+xml,
// other text as text/plain, anything else as a JSON value.
Reply SingleReply(const Result& result);
// Results as a JSON array in order, byte arrays as Base64 text.
Reply ListReply(const std::vector<Result>& results);

}  // namespace pv::service
