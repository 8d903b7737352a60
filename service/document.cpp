/*
 * Parses a chart document with a per-thread simdjson parser into puts, calls and gets whose
 * elements point into the document's own DOM, throwing a ProblemError for any fault. Malformed
 * turns a refused text into a message, reparsing with RapidJSON for a line and column. EntriesOf
 * and EntryOf turn list entries into names and argument elements, with FailAt tagging the failing
 * index.
 */
#include "service/document.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>
#include <unordered_set>

#include "service/problem.h"

namespace pv::service {
namespace {

// A parser per thread: simdjson reuses its buffers from one document to the next.
simdjson::dom::parser& Parser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

// Line and column (in characters) of a byte offset, both from 1.
std::string Where(std::string_view json, std::size_t offset) {
    std::size_t line = 1, column = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so only first bytes move the column:
    // in "é:" the colon at byte 2 is column 2.
    for (std::size_t i = 0; i < offset && i < json.size(); ++i) {
        if (json[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(json[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What is wrong with JSON text that simdjson refused, and where.
[[noreturn]] void Malformed(std::string_view json, simdjson::error_code code) {
    if (code == simdjson::MEMALLOC) Fail(503, "No memory for the document.");
    if (code == simdjson::DEPTH_ERROR)
        Fail(400, "The document nests deeper than " + std::to_string(kMaxDepth) + " levels.");
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(json.data(), json.size());
    rapidjson::BaseReaderHandler<> ignore;
    // Encoding validation reports bad UTF-8 here too, and the iterative parse keeps deep nesting
    // off the call stack; stopping after the first value lets trailing text fall through to
    // simdjson's message below.
    const auto result = reader.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag |
                                     rapidjson::kParseStopWhenDoneFlag>(stream, ignore);
    if (result.IsError())
        Fail(400, std::string("Malformed JSON at ") + Where(json, result.Offset()) + ": " +
                      rapidjson::GetParseError_En(result.Code()));
    Fail(400, std::string("Malformed JSON: ") + simdjson::error_message(code));
}

[[noreturn]] void FailAt(std::string detail, bool inCalls, std::size_t index) {
    // The index goes into the problem's Call or Get field, so the answer names which list's entry
    // failed.
    Problem p{400, std::move(detail)};
    (inCalls ? p.Call : p.Get) = index;
    throw ProblemError(std::move(p));
}

// A name, or a list of a name and its arguments.
Entry EntryOf(simdjson::dom::element e, bool inCalls, std::size_t index, bool nameAlone) {
    Entry entry;
    // A bare name is accepted only when nameAlone is set, which EntriesOf does for get lists; an
    // entry of calls must be a list.
    if (nameAlone && e.is_string()) {
        entry.Name = e.get_string().value_unsafe();
        return entry;
    }
    simdjson::dom::array list;
    if (e.get_array().get(list) || list.size() == 0 || !list.at(0).is_string())
        FailAt(std::string(inCalls ? "An entry of \"calls\"" : "An entry of a list \"get\"") +
                   " is a list of a member name and its arguments" + (inCalls ? "." : ", or a member name."),
               inCalls, index);
    entry.Name = list.at(0).get_string().value_unsafe();
    // The first element is the name, so the list may hold one more element than kMaxArguments.
    if (list.size() > kMaxArguments + 1)
        FailAt("An entry has at most " + std::to_string(kMaxArguments) + " arguments.", inCalls, index);
    entry.Args.reserve(list.size() - 1);
    bool first = true;
    for (simdjson::dom::element item : list) {
        if (!first) entry.Args.push_back(item);
        first = false;
    }
    return entry;
}

// The entries of "calls" or of a list "get", in order.
std::vector<Entry> EntriesOf(simdjson::dom::array list, bool inCalls) {
    std::vector<Entry> entries;
    entries.reserve(list.size());
    // The size before the push is this entry's index from 0.
    for (simdjson::dom::element e : list) entries.push_back(EntryOf(e, inCalls, entries.size(), !inCalls));
    return entries;
}

}  // namespace

Document::Document(std::string_view json, std::size_t maxGets) {
    simdjson::dom::parser& parser = Parser();
    // The thread's parser is reallocated only while its depth is not yet kMaxDepth, so later
    // documents reuse its buffers.
    if (parser.max_depth() != kMaxDepth && parser.allocate(json.size(), kMaxDepth))
        Fail(503, "No memory for the document.");
    simdjson::dom::element root;
    // Parsing into dom_ rather than the parser's own document keeps these elements valid after the
    // thread's next parse.
    if (auto code = parser.parse_into_document(dom_, json.data(), json.size()).get(root)) Malformed(json, code);
    simdjson::dom::object top;
    if (root.get_object().get(top))
        Fail(400, "A chart document is a JSON object: puts, then \"calls\", then \"get\".");
    bool hasGet = false;
    // A repeated key fails the whole document, so a put or "calls" is never taken twice.
    std::unordered_set<std::string_view> keys;  // simdjson keeps every key of an object, repeated or not
    for (auto [key, value] : top) {
        if (!keys.insert(key).second) Fail(400, "The key \"" + std::string(key) + "\" appears more than once in the document.");
        if (key == "calls") {
            simdjson::dom::array calls;
            if (value.get_array().get(calls)) Fail(400, "\"calls\" is a list of calls.");
            Calls = EntriesOf(calls, true);
        } else if (key == "get") {
            hasGet = true;
            simdjson::dom::array gets;
            // get returns no error for an array, so its negation sets GetIsList.
            GetIsList = !value.get_array().get(gets);
            if (!GetIsList && !value.is_string())
                Fail(400, "\"get\" is a member name, or a list of names and [name, arguments...].");
            if (!GetIsList) Gets.push_back(EntryOf(value, false, 0, true));
            // An over-long list is a 422 tagged max-gets, unlike the 400s for a document of the
            // wrong shape.
            if (GetIsList && gets.size() > maxGets)
                throw ProblemError({422, "The list \"get\" has " + std::to_string(gets.size()) + " entries, over the limit of " +
                                             std::to_string(maxGets) + ".", {}, {}, {}, "max-gets"});
            if (GetIsList) Gets = EntriesOf(gets, false);
        } else {
            Puts.push_back({key, value});
        }
    }
    // Checked after the loop, since "get" may come at any position among the keys.
    if (!hasGet) Fail(400, "The document has no \"get\": the member whose result it asks for.");
}

}  // namespace pv::service
