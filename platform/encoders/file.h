// Writing a finished picture to a file without ever leaving half of it behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pv {

// Writes the bytes beside the target under a unique temporary name and renames
// that over the target once it is complete, so the target holds either its
// old content or all of the new. On any failure the temporary file is removed
// and EFCreateError "Cannot create file \"<name>\". <reason>" is raised. An
// existing file keeps its permissions; one that may not be written is not
// replaced. A relative name is taken from the current folder; no folder is made.
void WriteFileAtomically(std::u16string_view fileName, std::span<const std::uint8_t> bytes);

// Raises that error for a name (UTF-8) and the system's reason; for the
// system's own side of WriteFileAtomically.
[[noreturn]] void RaiseCannotCreate(std::string_view name, std::string_view reason);

}  // namespace pv
