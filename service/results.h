// The results of a document's gets as the body of the answer, written as they
// come so that the answer's size is checked before the results pile up.
#pragma once

#include <string_view>

#include "platform/com/variant.h"
#include "service/jsonwriter.h"
#include "service/ledger.h"
#include "service/reply.h"

namespace pv::service {

class Answer {
public:
    // A list answer is a JSON array of the results in order, byte arrays as
    // Base64 text; a single one is the result as itself: a picture with its
    // image type, SVG as image/svg+xml, other text as text/plain, anything else
    // as a JSON value.
    Answer(bool list, Ledger& ledger) : list_(list), ledger_(ledger) {
        if (list_) json_.StartArray();
    }

    // Throws LimitExceeded when the result would take the answer over a limit.
    void Add(std::string_view member, Variant value);
    Reply Finish();

private:
    bool list_;
    Ledger& ledger_;
    JsonWriter json_;        // a list's text so far
    Reply single_;           // a single result's answer
    bool compress_ = false;  // worth gzip: SVG and JSON
};

}  // namespace pv::service
