// What a request's head must be before it is served: one way to find where its body ends, the
// fields HTTP/1.1 requires, and a target whose percent-encoding decodes to a path without NUL.
// A request that fails is answered with the problem and its connection closed, since whatever
// follows on the connection cannot be told apart from its body.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "service/problem.h"

namespace pv::service {

struct Field {
    std::string_view Name, Value;
};

// `fields` as the library parsed them, in order, repeated names repeated; `target` as received.
std::optional<Problem> FramingFault(std::string_view version, std::span<const Field> fields, std::string_view target);

}  // namespace pv::service
