#include "service/compression.h"

#include <zlib.h>

namespace pv::service {

std::string Gzip(std::string_view data) {
    z_stream z{};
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
        if (out.size() > limit) status = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    if (status == Z_STREAM_END) return InflateFault::None;
    return out.size() > limit ? InflateFault::TooLarge : InflateFault::Malformed;
}

}  // namespace pv::service
