/*
 * Keeps one error record per thread. Setting a record replaces the previous one, and reading it
 * takes it away, so each record is read at most once.
 */
#include "platform/com/errorinfo.h"

#include <utility>

namespace pv {
namespace {
thread_local std::optional<ErrorInfo> current;
}

void SetErrorInfo(ErrorInfo info) { current = std::move(info); }

std::optional<ErrorInfo> GetErrorInfo() { return std::exchange(current, std::nullopt); }

}  // namespace pv
