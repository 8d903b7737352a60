#include "service/ledger.h"

namespace pv::service {
namespace {

// Bytes charged per unit: the server's peak resident size over its size at rest
// for documents of 100,000 rows of each adding member, each with each output, and
// pictures of 16 million pixels of each format; the worst of each, rounded up.
constexpr std::uint64_t kPerDocumentByte = 16;  // the parsed document and its entries: 12 (a call list of 16 MB)
constexpr std::uint64_t kPerRow = 1024;         // a row, drawn as a picture: 713 (extra lines), points 430
constexpr std::uint64_t kPerRowInSvg = 2560;    // and as SVG, beside it: 2,900 in all (bars), 3,070 (linked bars)
constexpr std::uint64_t kPerTextByte = 64;      // a 100-character name of "&" in the bars' SVG: 46

// By Painting: the bitmap is 3 bytes a pixel (DummyGraph: 3.2); a BMP as many
// again, then its copy into the answer (6.2); Base64Out's text in UTF-8 and in
// UTF-16 beside them (14.7 for a BMP at 25 million pixels).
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
    rows_ = Saturated(rows_, rows);
}

void Ledger::DrawSvg() const { Check(Saturated(held_, Times(rows_, kPerRowInSvg))); }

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
