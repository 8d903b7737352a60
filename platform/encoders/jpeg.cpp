#include "platform/encoders/jpeg.h"

#include <csetjmp>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include "platform/encoders/pixels.h"
#include "platform/errors.h"

namespace pv {

namespace {

// libjpeg reports a fatal error by calling error_exit, which by default ends
// the process; ours jumps back to the compressor with the message kept.
struct TJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->escape, 1);
}

// Warnings and traces are not printed: a server process has no console to show them.
extern "C" void KeepQuiet(j_common_ptr) {}

// Every object whose lifetime spans the jump lives here, outside the frame that
// calls setjmp, so the jump skips no destructor.
struct TJpegJob {
    jpeg_compress_struct info{};
    TJpegErrors errors{};
    unsigned char* output = nullptr;  // grown by the library with malloc
    unsigned long outputSize = 0;
    std::vector<std::uint8_t> row;

    TJpegJob() = default;
    TJpegJob(const TJpegJob&) = delete;
    TJpegJob& operator=(const TJpegJob&) = delete;
    ~TJpegJob() {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
};

// Returns false, with the library's message in job.errors, when libjpeg fails.
bool Compress(TJpegJob& job, const TBitmap& bitmap, int quality) {
    jpeg_compress_struct& info = job.info;
    info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = JumpOnError;
    job.errors.manager.output_message = KeepQuiet;
    if (setjmp(job.errors.escape)) return false;

    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &job.output, &job.outputSize);
    info.image_width = JDIMENSION(bitmap.Width());
    info.image_height = JDIMENSION(bitmap.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const TColourRows rows(bitmap);
    while (info.next_scanline < info.image_height) {
        rows.ReadRGB(int(info.next_scanline), job.row.data());
        JSAMPROW line = job.row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality) {
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        throw EInvalidGraphic("Cannot encode an empty picture as JPEG.");
    TJpegJob job;
    job.row.resize(std::size_t(bitmap.Width()) * 3);
    if (!Compress(job, bitmap, quality)) throw Exception(job.errors.message);
    return std::vector<std::uint8_t>(job.output, job.output + job.outputSize);
}

}  // namespace pv
