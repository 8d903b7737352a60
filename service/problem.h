// An answer that is no chart: problem details (RFC 9457) with the member's own
// message, the member's name and where in the document it stands.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace pv::service {

struct Problem {
    int Status = 400;
    std::string Detail;               // the member's message, or what is wrong with the request
    std::string Member;               // the member concerned, when there is one
    std::optional<std::size_t> Call;  // index of the entry of "calls"
    std::optional<std::size_t> Get;   // index of the entry of a list "get"
};

// Raised by the steps of a request; the server answers with its problem.
class ProblemError : public std::exception {
public:
    explicit ProblemError(Problem problem) : problem_(std::move(problem)) {}
    const Problem& Details() const { return problem_; }
    const char* what() const noexcept override { return problem_.Detail.c_str(); }

private:
    Problem problem_;
};

[[noreturn]] inline void Fail(int status, std::string detail) { throw ProblemError({status, std::move(detail), {}, {}, {}}); }

// The detail of 413.
inline std::string TooLargeText(std::size_t maxBytes) {
    return "The document is larger than " + std::to_string(maxBytes) + " bytes.";
}

// The reason phrase of each status the server gives (500's for any other).
std::string_view StatusTitle(int status);

// The problem as application/problem+json.
std::string ProblemJson(const Problem& problem);

}  // namespace pv::service
