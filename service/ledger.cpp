#include "service/ledger.h"

namespace pv::service {
namespace {

// Bytes charged per unit, from the server's peak resident size over its size at
// rest for documents of 100,000 rows and pictures of 16 million pixels (the worst
// of each kind measured, rounded up; docs/ARCHITECTURE.md has the figures).
constexpr std::uint64_t kPerDocumentByte = 16;  // the parsed document and its entries: 12 measured
constexpr std::uint64_t kPerRow = 4096;         // held and drawn, the bar chart's SVG worst: 2,900
constexpr std::uint64_t kPerTextByte = 64;      // a name of "&" in SVG, escaped, in UTF-16: 46

// By Painting: the bitmap is 3 bytes a pixel; a BMP as many again, its copy into
// the answer; Base64Out's text in UTF-8 and in UTF-16 beside them.
constexpr std::uint64_t kPerPixel[] = {4, 8, 16};

std::uint64_t Saturated(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

}  // namespace

Ledger::Ledger(const Limits& limits, std::size_t documentBytes)
    : limits_(limits), held_(Times(documentBytes, kPerDocumentByte)) {
    Check(held_);
}

void Ledger::Hold(std::uint64_t rows, std::uint64_t textBytes) {
    Add(Saturated(Times(rows, kPerRow), Times(textBytes, kPerTextByte)));
}

void Ledger::Paint(std::uint64_t pixels, Painting what) const {
    Check(Saturated(held_, Times(pixels, kPerPixel[std::size_t(what)])));
}

void Ledger::Answer(std::uint64_t bytes) {
    const std::uint64_t answer = Saturated(answer_, bytes);
    if (answer > limits_.MaxAnswerBytes)
        throw LimitExceeded("max-answer-bytes", "The answer would be longer than " +
                                                    std::to_string(limits_.MaxAnswerBytes) + " bytes.");
    Add(Times(bytes, 2));
    answer_ = answer;
}

void Ledger::Add(std::uint64_t bytes) {
    const std::uint64_t held = Saturated(held_, bytes);
    Check(held);
    held_ = held;
}

void Ledger::Check(std::uint64_t held) const {
    if (held > limits_.MaxRequestMemory)
        throw LimitExceeded("max-request-memory",
                            "The document would hold about " + std::to_string(held >> 20) +
                                " MiB of the server's memory, over the limit of " +
                                std::to_string(limits_.MaxRequestMemory) + " bytes.");
}

}  // namespace pv::service
