// Exceptions raised below the automation interface. Each carries the exact
// message text (UTF-8) that a script finally sees.
#pragma once

#include <stdexcept>
#include <string>

namespace pv {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The graph cannot be drawn ("No data items or points defined.", "Invalid graph type.").
class EInvalidGraphic : public Exception { using Exception::Exception; };
// A bitmap, buffer or handle could not be had.
class EOutOfResources : public Exception { using Exception::Exception; };
// A file could not be created or written.
class EFCreateError : public Exception { using Exception::Exception; };
// A file could not be opened or read.
class EFOpenError : public Exception { using Exception::Exception; };
// Text that should hold a number does not.
class EConvertError : public Exception { using Exception::Exception; };

}  // namespace pv
