#include "platform/encoders/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/text/utf.h"

namespace pv {

namespace {

// The name as the message shows it: an embedded NUL is written as \0, since
// a message text ends at the first NUL wherever it is shown.
std::string Printable(const std::string& name) {
    std::string shown;
    for (char c : name) {
        if (c == '\0')
            shown += "\\0";
        else
            shown += c;
    }
    return shown;
}

// "Cannot <verb> file "<name>". <reason>"
std::string FileMessage(const char* verb, const std::string& name, int error) {
    char buffer[256];
    const char* reason = strerror_r(error, buffer, sizeof buffer);
    return std::string("Cannot ") + verb + " file \"" + Printable(name) + "\". " + reason;
}

[[noreturn]] void CannotCreate(const std::string& name, int error) {
    throw EFCreateError(FileMessage("create", name, error));
}

[[noreturn]] void CannotOpen(const std::string& name, int error) {
    throw EFOpenError(FileMessage("open", name, error));
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A new file beside the target, removed again unless it was renamed into place.
class TTemporaryFile {
public:
    explicit TTemporaryFile(const std::string& target) {
        static std::atomic<unsigned> counter{0};
        const std::string stem = FolderOf(target) + ".pv-" + std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = stem + std::to_string(counter++) + ".tmp";
            fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) CannotCreate(target, errno);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile() {
        if (fd_ >= 0) close(fd_);
        if (!renamed_) unlink(path_.c_str());
    }

    // errno of the first failure, 0 when all bytes are on disk.
    int Write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : EIO;
            bytes = bytes.subspan(std::size_t(n));
        }
        return fsync(fd_) == 0 ? 0 : errno;
    }
    int Chmod(mode_t mode) { return fchmod(fd_, mode) == 0 ? 0 : errno; }
    int Close() {
        const int result = close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }
    int RenameTo(const std::string& target) {
        if (rename(path_.c_str(), target.c_str()) != 0) return errno;
        renamed_ = true;
        return 0;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace

void WriteFileAtomically(std::u16string_view fileName, std::span<const std::uint8_t> bytes) {
    const std::string name = ToUtf8(fileName);
    if (name.empty()) CannotCreate(name, ENOENT);
    // The system would end the name at a NUL: "a.png\0.txt" would write a.png.
    if (name.find('\0') != std::string::npos) CannotCreate(name, EINVAL);
    struct stat existing {};
    const bool exists = stat(name.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) CannotCreate(name, EISDIR);
    if (exists && access(name.c_str(), W_OK) != 0) CannotCreate(name, errno);

    TTemporaryFile file(name);
    int error = file.Write(bytes);
    if (!error && exists) error = file.Chmod(existing.st_mode & 07777);
    if (!error) error = file.Close();
    if (!error) error = file.RenameTo(name);
    if (error) CannotCreate(name, error);
}

std::vector<std::uint8_t> ReadWholeFile(std::u16string_view fileName) {
    const std::string name = ToUtf8(fileName);
    if (name.empty()) CannotOpen(name, ENOENT);
    if (name.find('\0') != std::string::npos) CannotOpen(name, EINVAL);
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(name, errno);
    struct stat status {};
    int error = fstat(fd, &status) == 0 ? 0 : errno;
    if (!error && S_ISDIR(status.st_mode)) error = EISDIR;
    // Only a regular file's size is known; reading stops there, so a growing
    // file or a device cannot make the buffer grow without bound.
    std::vector<std::uint8_t> bytes(!error && S_ISREG(status.st_mode) ? std::size_t(status.st_size) : 0);
    std::size_t done = 0;
    while (!error && done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    close(fd);
    if (error) CannotOpen(name, error);
    bytes.resize(done);
    return bytes;
}

}  // namespace pv
