// A chart document as the service takes it: the first byte picks the form (the
// JSON body of POST, the d= of GET as Base64url of raw deflate, or the json= of
// GET before URL decoding), the rest is the text. Malformed documents, refused
// members and limits are answered with problem replies; only crashes, sanitizer
// reports, hangs and runaway memory are faults. The limits are small, so that
// inputs of a few kilobytes reach every one of them.
#include <microhttpd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "service/problem.h"
#include "service/render.h"
#include "service/urlforms.h"

namespace {

using namespace pv::service;

constexpr std::size_t kMaxBody = 1 << 20;
constexpr Limits kLimits{.MaxPixels = 4'000'000,
                         .MaxAnswerBytes = 64 << 10,  // a pie's BMP of 400 x 300 pixels, as Base64 in a list
                         .MaxGets = 8,
                         .MaxRequestMemory = 96 << 20,  // within the fuzzer's memory limit
                         .MaxWork = 200000};  // a few times the gallery's most

void Run(std::string_view document) {
    const Reply reply = RenderDocument(document, kLimits);
    if (reply.Status != 200 && reply.ContentType != "application/problem+json") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: Run(text); break;
    case 1:
        try {
            Run(DocumentOfD(text, kMaxBody));
        } catch (const ProblemError&) {
        }
        break;
    default:
        text.resize(MHD_http_unescape(text.data()));  // what the HTTP library gives for json=
        Run(text);
    }
    return 0;
}
