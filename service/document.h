// A chart document, the script written as data:
//
//   {"Width": 400, "Title": "Sales",                       puts, in document order
//    "calls": [["AddData", "North", 120, "FF0000"], ...],   then calls, in order
//    "get": "PNGPie"}                                       then the result(s)
//
// Parsed by simdjson; a document it refuses is read again by RapidJSON only to
// say where the fault is, which simdjson does not report.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace pv::service {

// The deepest nesting a document may have: a bulk call's column is at depth 4.
inline constexpr std::size_t kMaxDepth = 32;
// The most arguments an entry may have: no member takes more than 7.
inline constexpr std::size_t kMaxArguments = 16;

// One entry of "calls" or of a list "get": a member name and its arguments.
struct Entry {
    std::string_view Name;
    std::vector<simdjson::dom::element> Args;
};

struct Put {
    std::string_view Name;
    simdjson::dom::element Value;
};

class Document {
public:
    // Throws ProblemError: 400 for malformed JSON (with its line and column),
    // invalid UTF-8, nesting deeper than kMaxDepth, a key given twice, an entry
    // of more than kMaxArguments arguments, or a document of another shape; 422
    // for a list "get" of more than `maxGets` entries.
    Document(std::string_view json, std::size_t maxGets);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    std::vector<Put> Puts;
    std::vector<Entry> Calls;
    std::vector<Entry> Gets;
    bool GetIsList = false;  // "get" was a list: the answer is a JSON array

private:
    simdjson::dom::document dom_;  // what the elements above point into
};

}  // namespace pv::service
