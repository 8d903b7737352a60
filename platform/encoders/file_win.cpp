// Windows side of writing a picture whole (a temporary file beside the target,
// moved over it once complete) and of reading a file whole. The reason in a message is the system's own text.
#include <algorithm>
#include <atomic>
#include <string>

#include "platform/encoders/file.h"
#include "platform/text/utf.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>

namespace pv {
namespace {

std::string SystemReason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0,
        nullptr);
    std::u16string reason(reinterpret_cast<const char16_t*>(text), text ? length : 0);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' '))
        reason.pop_back();
    if (reason.empty()) return "System error " + std::to_string(error) + ".";
    return ToUtf8(reason);
}

[[noreturn]] void CannotCreate(std::u16string_view name, DWORD error) {
    RaiseCannotCreate(ToUtf8(name), SystemReason(error));
}

[[noreturn]] void CannotOpen(std::u16string_view name, DWORD error) {
    RaiseCannotOpen(ToUtf8(name), SystemReason(error));
}

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::u16string FolderOf(std::u16string_view path) {
    const auto slash = path.find_last_of(u"\\/:");
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash + 1));
}

// A new file beside the target, removed again unless it was moved into place.
class TTemporaryFile {
public:
    TTemporaryFile(std::u16string_view target) {
        static std::atomic<unsigned> counter{0};
        const std::string stem = ".pv-" + std::to_string(GetCurrentProcessId()) + "-";
        for (int attempt = 0; attempt < 100 && file_ == INVALID_HANDLE_VALUE; ++attempt) {
            const std::string leaf = stem + std::to_string(counter++) + ".tmp";
            path_ = FolderOf(target) + std::u16string(leaf.begin(), leaf.end());
            file_ = CreateFileW(Wide(path_), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
            if (file_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
        }
        if (file_ == INVALID_HANDLE_VALUE) CannotCreate(target, GetLastError());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        if (!moved_) DeleteFileW(Wide(path_));
    }

    // The error of the first failure, 0 when all bytes are on disk.
    DWORD Write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            DWORD written = 0;
            const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size(), 1u << 30));
            if (!WriteFile(file_, bytes.data(), chunk, &written, nullptr)) return GetLastError();
            if (written == 0) return ERROR_WRITE_FAULT;
            bytes = bytes.subspan(written);
        }
        if (!FlushFileBuffers(file_)) return GetLastError();
        return 0;
    }
    DWORD Close() {
        const BOOL closed = CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return closed ? 0 : GetLastError();
    }
    DWORD MoveTo(const std::u16string& target) {
        if (!MoveFileExW(Wide(path_), Wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return GetLastError();
        moved_ = true;
        return 0;
    }

private:
    std::u16string path_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool moved_ = false;
};

}  // namespace

void WriteFileAtomically(std::u16string_view fileName, std::span<const std::uint8_t> bytes) {
    const std::u16string name(fileName);
    if (name.empty()) CannotCreate(name, ERROR_PATH_NOT_FOUND);
    // The system would end the name at a NUL: "a.png\0.txt" would write a.png.
    if (name.find(u'\0') != std::u16string::npos) CannotCreate(name, ERROR_INVALID_NAME);
    const DWORD attributes = GetFileAttributesW(Wide(name));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        CannotCreate(name, ERROR_ACCESS_DENIED);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        CannotCreate(name, ERROR_ACCESS_DENIED);

    TTemporaryFile file(name);
    DWORD error = file.Write(bytes);
    if (!error) error = file.Close();
    if (!error) error = file.MoveTo(name);
    if (error) CannotCreate(name, error);
}

std::vector<std::uint8_t> ReadWholeFile(std::u16string_view fileName) {
    const std::u16string name(fileName);
    if (name.empty()) CannotOpen(name, ERROR_FILE_NOT_FOUND);
    // The system would end the name at a NUL: "a.png\0.txt" would read a.png.
    if (name.find(u'\0') != std::u16string::npos) CannotOpen(name, ERROR_INVALID_NAME);
    const HANDLE file = CreateFileW(Wide(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) CannotOpen(name, GetLastError());
    // Only a disk file's size is known; reading stops there, so a growing file
    // or a device cannot make the buffer grow without bound.
    DWORD error = 0;
    LARGE_INTEGER size{};
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    if (disk && !GetFileSizeEx(file, &size)) error = GetLastError();
    std::vector<std::uint8_t> bytes(!error && disk ? std::size_t(size.QuadPart) : 0);
    std::size_t done = 0;
    while (!error && done < bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = DWORD(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        if (!ReadFile(file, bytes.data() + done, chunk, &read, nullptr)) error = GetLastError();
        if (read == 0) break;
        done += read;
    }
    CloseHandle(file);
    if (error) CannotOpen(name, error);
    bytes.resize(done);
    return bytes;
}

}  // namespace pv
