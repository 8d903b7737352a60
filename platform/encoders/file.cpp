#include "platform/encoders/file.h"

#include "platform/errors.h"

namespace pv {
namespace {

// The name as the message shows it: an embedded NUL is written as \0, since
// a message text ends at the first NUL wherever it is shown.
std::string Printable(std::string_view name) {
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
std::string FileMessage(std::string_view verb, std::string_view name, std::string_view reason) {
    return "Cannot " + std::string(verb) + " file \"" + Printable(name) + "\". " + std::string(reason);
}

}  // namespace

void RaiseCannotCreate(std::string_view name, std::string_view reason) {
    throw EFCreateError(FileMessage("create", name, reason));
}

void RaiseCannotOpen(std::string_view name, std::string_view reason) {
    throw EFOpenError(FileMessage("open", name, reason));
}

}  // namespace pv
