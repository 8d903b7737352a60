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
    Problem(int status, std::string detail, std::string member = {}, std::optional<std::size_t> call = {},
            std::optional<std::size_t> get = {}, std::string limit = {})
        : Status(status), Detail(std::move(detail)), Member(std::move(member)), Call(call), Get(get),
          Limit(std::move(limit)) {}

    int Status;
    std::string Detail;               // the member's message, or what is wrong with the request
    std::string Member;               // the member concerned, when there is one
    std::optional<std::size_t> Call;  // index of the entry of "calls"
    std::optional<std::size_t> Get;   // index of the entry of a list "get"
    std::string Limit;                // the flag of the limit a document is over (422)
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

[[noreturn]] inline void Fail(int status, std::string detail) { throw ProblemError({status, std::move(detail)}); }

// The detail of 413.
inline std::string TooLargeText(std::size_t maxBytes) {
    return "The document is larger than " + std::to_string(maxBytes) + " bytes.";
}

// The reason phrase of each status the server gives (500's for any other).
std::string_view StatusTitle(int status);

// The problem as application/problem+json.
std::string ProblemJson(const Problem& problem);

}  // namespace pv::service
