// A chart document run on a fresh Draw object, as a script would run it: puts,
// then calls, then gets, every name through the one member table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "service/reply.h"

namespace pv::service {

// What one document may cost; a document over any is refused (422) naming the
// limit's flag. Memory is counted by the model in ledger.h.
struct Limits {
    std::uint64_t MaxPixels = 25'000'000;            // Width x Height x Scale squared of any chart drawn
    std::uint64_t MaxAnswerBytes = 128 << 20;        // the answer's body
    std::size_t MaxGets = 64;                        // entries of a list "get"
    std::uint64_t MaxRequestMemory = 512 << 20;      // bytes the document may hold (ledger.h)
    std::uint64_t MaxWork = 10'000'000;              // the drawing's WorkBudget, work units (0: none)
};

// The document's result: one picture or text, or a JSON list of results; a
// problem reply (400, 422) for a document that cannot run here.
Reply RenderDocument(std::string_view json, const Limits& limits);

}  // namespace pv::service
