// Writing a finished picture to a file without ever leaving half of it behind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pv {

// Writes the bytes beside the target under a unique temporary name and renames
// that over the target once it is complete, so the target holds either its
// old content or all of the new. On any failure the temporary file is removed
// and EFCreateError "Cannot create file \"<name>\". <reason>" is raised. An
// existing file keeps its permissions; one that may not be written is not
// replaced. A relative name is taken from the current folder; no folder is made.
void WriteFileAtomically(std::u16string_view fileName, std::span<const std::uint8_t> bytes);

// The whole content of a regular file, as long as the file was when opened
// (a device or pipe gives nothing). EFOpenError "Cannot open file \"<name>\".
// <reason>" when it cannot be opened or read.
std::vector<std::uint8_t> ReadWholeFile(std::u16string_view fileName);

}  // namespace pv
