/*
 * Makes gzip answers with zlib, reads an Accept-Encoding header to decide whether gzip is taken,
 * and inflates raw deflate under a size limit. AcceptsGzip splits the header on commas, CodingOf
 * splits each item on semicolons into a name and a q parameter, and PositiveWeight reads the
 * weight.
 */
#include "service/compression.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace pv::service {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
    // Case is folded by setting bit 0x20 on both sides, so "GZIP" matches "gzip"; views of
    // different lengths never match.
    return std::ranges::equal(a, b, [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a qvalue ("0", "0.5", "1.000"...) is above 0; nothing when it is no qvalue.
std::optional<bool> PositiveWeight(std::string_view q) {
    // A qvalue is 0 or 1 with at most three decimals: "0.500" gives true, "0." and "0.000" false,
    // and "1.001" or "2" nothing.
    if (q.empty() || (q[0] != '0' && q[0] != '1')) return std::nullopt;
    std::string_view fraction;
    if (q.size() > 1) {
        if (q[1] != '.') return std::nullopt;
        fraction = q.substr(2);
    }
    if (fraction.size() > 3 || !std::ranges::all_of(fraction, IsDigit)) return std::nullopt;
    const bool zeros = std::ranges::all_of(fraction, [](char c) { return c == '0'; });
    if (q[0] == '1') return zeros ? std::optional(true) : std::nullopt;
    return !zeros;
}

// One item of the list: its coding and whether its weight is above 0 (no weight: 1).
struct Coding {
    std::string_view Name;
    bool Taken = true;
};

std::optional<Coding> CodingOf(std::string_view item) {
    std::size_t semicolon = item.find(';');
    Coding coding{Trim(item.substr(0, semicolon)), true};
    while (semicolon != std::string_view::npos) {
        // Every piece after a semicolon is a parameter; those not named q, in any case, are
        // skipped, and a bad weight drops the whole item.
        item.remove_prefix(semicolon + 1);
        semicolon = item.find(';');
        const std::string_view parameter = Trim(item.substr(0, semicolon));
        const std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos || !SameLetters(Trim(parameter.substr(0, equals)), "q")) continue;
        const auto positive = PositiveWeight(Trim(parameter.substr(equals + 1)));
        if (!positive) return std::nullopt;
        coding.Taken = *positive;
    }
    return coding;
}

}  // namespace

std::string Gzip(std::string_view data) {
    z_stream z{};
    // Window bits 16 + 15 give the gzip wrapper, and a buffer of deflateBound bytes lets the
    // single Z_FINISH call end the stream.
    deflateInit2(&z, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY);  // 16: the gzip wrapper
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    std::optional<bool> named, any;
    while (!acceptEncoding.empty()) {
        // With no comma left, min turns npos into the size, so the item is the rest and the
        // removal below empties the view.
        const std::size_t comma = std::min(acceptEncoding.find(','), acceptEncoding.size());
        if (const auto coding = CodingOf(acceptEncoding.substr(0, comma))) {
            // Of several gzip items, any with a positive weight makes gzip taken, while for * the
            // last one given decides.
            if (SameLetters(coding->Name, "gzip") || SameLetters(coding->Name, "x-gzip"))
                named = named.value_or(false) || coding->Taken;
            else if (coding->Name == "*")
                any = coding->Taken;
        }
        acceptEncoding.remove_prefix(std::min(comma + 1, acceptEncoding.size()));
    }
    // A gzip item decides over *; with neither, as for an empty header, gzip is not taken.
    return named.value_or(any.value_or(false));
}

InflateFault InflateRaw(std::span<const std::uint8_t> data, std::size_t limit, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return InflateFault::Malformed;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    out.clear();
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each chunk, so at most one 16 KiB chunk past the limit is appended before
        // the loop ends.
        if (out.size() > limit) status = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) return InflateFault::None;
    // Input that runs out before the stream's end is malformed unless the output has passed the
    // limit.
    return out.size() > limit ? InflateFault::TooLarge : InflateFault::Malformed;
}

}  // namespace pv::service
