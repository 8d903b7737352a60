// A chart document run on a fresh Draw object, as a script would run it: puts,
// then calls, then gets, every name through the one member table.
#pragma once

#include <cstdint>
#include <string_view>

#include "service/reply.h"

namespace pv::service {

struct Limits {
    std::uint64_t MaxPixels = 25'000'000;  // Width x Height x Scale squared of any chart drawn
};

// The document's result: one picture or text, or a JSON list of results; a
// problem reply (400, 422) for a document that cannot run here.
Reply RenderDocument(std::string_view json, const Limits& limits);

}  // namespace pv::service
