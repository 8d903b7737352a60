// JPEG files read back with libjpeg's own decompressor, always as RGB.
#pragma once

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace pv::test {

struct TJpegRead {
    std::string error;  // libjpeg's message; empty when the file decoded
    int width = 0, height = 0;
    int components = 0;        // in the file: 3 for colour, 1 for grey
    bool progressive = false;  // a progressive file, or any of several scans
    std::vector<std::uint8_t> rgb;

    bool ok() const { return error.empty(); }
    TColor Colour(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

namespace jpeg_reading {

struct TErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

inline void Escape(j_common_ptr info) {
    auto* errors = reinterpret_cast<TErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Everything the jump may leave half-done lives in the caller's frame.
inline bool Decompress(const std::vector<std::uint8_t>& jpeg, jpeg_decompress_struct& info, TErrors& errors,
                       TJpegRead& out) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Escape;
    if (setjmp(errors.escape)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    out.progressive = jpeg_has_multiple_scans(&info);
    out.components = info.num_components;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.rgb.resize(std::size_t(out.width) * std::size_t(out.height) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgb[std::size_t(info.output_scanline) * std::size_t(out.width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace jpeg_reading

inline TJpegRead DecodeWithLibjpeg(const std::vector<std::uint8_t>& jpeg) {
    TJpegRead out;
    jpeg_decompress_struct info{};
    jpeg_reading::TErrors errors{};
    if (!jpeg_reading::Decompress(jpeg, info, errors, out)) out.error = errors.message;
    jpeg_destroy_decompress(&info);
    return out;
}

// The largest difference in red, green or blue: how far a lossy copy strayed.
inline int ChannelDistance(TColor a, TColor b) {
    int worst = 0;
    for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

}  // namespace pv::test
