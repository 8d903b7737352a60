/*
 * Builds the body of a document's answer from its gets' results, one Add per get and then one
 * Finish. Add charges each result's size to the ledger before writing it, so an over-limit answer
 * throws before its text piles up. In list mode results go into one JSON array; in single mode the
 * last result becomes the whole Reply. Finish closes the array and gzips the body when compress_
 * is set.
 */
#include "service/results.h"

#include <cmath>

#include "platform/text/utf.h"
#include "service/compression.h"
#include "service/refusals.h"

namespace pv::service {
namespace {

// The image type of encoded picture bytes, from their signature.
std::string_view ImageType(const std::vector<std::uint8_t>& b) {
    auto starts = [&](std::string_view s) {
        return b.size() >= s.size() && std::equal(s.begin(), s.end(), b.begin(), [](char c, std::uint8_t x) { return std::uint8_t(c) == x; });
    };
    if (starts("\x89PNG")) return "image/png";
    if (starts("GIF8")) return "image/gif";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("BM")) return "image/bmp";
    // Bytes with no known signature fall back to a generic binary type.
    return "application/octet-stream";
}

bool IsBytes(const Variant& v) { return v.vt() == (VT_ARRAY | VT_UI1); }

// A JSON value of a result that is neither bytes nor text: a few bytes at most.
void WriteScalar(JsonWriter& json, const Variant& v) {
    switch (v.vt()) {
    case VT_EMPTY: json.Null(); return;
    case VT_BOOL: json.Bool(v.Integer() != 0); return;
    case VT_R4:
    case VT_R8:
        // NaN and infinities have no JSON form, so they are written as null.
        if (std::isfinite(v.Real())) json.Double(v.Real());
        else json.Null();
        return;
    default: json.Int64(v.Integer());
    }
}

}  // namespace

void Answer::Add(std::string_view member, Variant value) {
    constexpr std::size_t kQuotesAndComma = 3;
    if (IsBytes(value)) {
        const auto& bytes = value.Array().Bytes;
        if (list_) {
            ledger_.Answer(JsonWriter::Base64Size(bytes.size()) + 1);
            return json_.Base64(bytes);
        }
        ledger_.Answer(bytes.size());
        single_ = {200, std::string(ImageType(bytes)), std::string(bytes.begin(), bytes.end()), {}};
    } else if (value.vt() == VT_BSTR) {
        std::string text = ToUtf8(value.Text());
        // Drops the UTF-16 text once converted, so both copies are not held together.
        value = Variant();
        // A 10-byte text in a list is charged 13 bytes: two quotes and a comma.
        ledger_.Answer(text.size() + (list_ ? kQuotesAndComma : 0));
        if (list_) return json_.Text(text);
        const bool svg = StartsWith(member, "SVG");
        single_ = {200, svg ? "image/svg+xml" : "text/plain; charset=utf-8", std::move(text), {}};
        // Only SVG is gzipped; plain text and picture bytes are sent as they are.
        compress_ = svg;
    } else {
        WriteScalar(json_, value);
        if (!list_) single_ = {200, "application/json", json_.Result(), {}};
        compress_ = true;
    }
}

Reply Answer::Finish() {
    if (list_) {
        json_.EndArray();
        single_ = {200, "application/json", json_.Result(), {}};
        compress_ = true;
    }
    if (compress_) single_.Gzipped = Gzip(single_.Body);
    // A single answer with no result added returns the default Reply: status 200 with an empty
    // type and body.
    return std::move(single_);
}

}  // namespace pv::service
