// Error-information records: the text that goes with a failure status. A member
// that fails sets one for its thread; whoever reads the failure takes it.
#pragma once

#include <optional>

#include "platform/com/guid.h"
#include "platform/com/variant.h"

namespace pv {

struct ErrorInfo {
    GUID Interface;    // the interface whose member failed
    BSTR Source;       // ProgID of the failing object
    BSTR Description;  // the message a script host shows
    friend bool operator==(const ErrorInfo&, const ErrorInfo&) = default;
};

// Replaces the calling thread's record.
void SetErrorInfo(ErrorInfo info);
// Takes the calling thread's record, leaving none behind.
std::optional<ErrorInfo> GetErrorInfo();

}  // namespace pv
