#include "service/results.h"

#include <cmath>

#include "platform/encoders/base64.h"
#include "platform/text/utf.h"
#include "service/compression.h"
#include "service/jsonwriter.h"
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
    return "application/octet-stream";
}

void WriteValue(JsonWriter& json, const Variant& v) {
    switch (v.vt()) {
    case VT_EMPTY: json.Null(); return;
    case VT_BOOL: json.Bool(v.Integer() != 0); return;
    case VT_R4:
    case VT_R8:
        if (std::isfinite(v.Real())) json.Double(v.Real());
        else json.Null();
        return;
    case VT_BSTR: json.Text(ToUtf8(v.Text())); return;
    case VT_ARRAY | VT_UI1: json.Text(EncodeBase64(v.Array().Bytes, Base64Lines::Unbroken)); return;
    default: json.Int64(v.Integer());
    }
}

Reply Compressible(std::string contentType, std::string body) {
    Reply reply{200, std::move(contentType), std::move(body), {}};
    reply.Gzipped = Gzip(reply.Body);
    return reply;
}

}  // namespace

Reply SingleReply(const Result& result) {
    const Variant& v = result.Value;
    if (v.vt() == (VT_ARRAY | VT_UI1)) {
        const auto& bytes = v.Array().Bytes;
        return {200, std::string(ImageType(bytes)), std::string(bytes.begin(), bytes.end()), {}};
    }
    if (v.vt() == VT_BSTR && StartsWith(result.Member, "SVG")) return Compressible("image/svg+xml", ToUtf8(v.Text()));
    if (v.vt() == VT_BSTR) return {200, "text/plain; charset=utf-8", ToUtf8(v.Text()), {}};
    JsonWriter json;
    WriteValue(json, v);
    return Compressible("application/json", json.Result());
}

Reply ListReply(const std::vector<Result>& results) {
    JsonWriter json;
    json.StartArray();
    for (const Result& r : results) WriteValue(json, r.Value);
    json.EndArray();
    return Compressible("application/json", json.Result());
}

}  // namespace pv::service
