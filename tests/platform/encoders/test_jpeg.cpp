#include <gtest/gtest.h>

#include <jpeglib.h>

#include <csetjmp>

#include "platform/encoders/jpeg.h"
#include "platform/errors.h"
#include "test_bitmaps.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct TJpegRead {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    Bytes rgb;

    TColor Colour(int x, int y) const {
        const std::uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

struct TReadErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void Escape(j_common_ptr info) { std::longjmp(reinterpret_cast<TReadErrors*>(info->err)->escape, 1); }

// libjpeg's own decompressor; the frame is kept outside the jump's reach.
bool Decompress(const Bytes& jpeg, jpeg_decompress_struct& info, TReadErrors& errors, TJpegRead& out) {
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Escape;
    if (setjmp(errors.escape)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    out.progressive = jpeg_has_multiple_scans(&info);
    jpeg_start_decompress(&info);
    out.width = int(info.output_width);
    out.height = int(info.output_height);
    out.components = info.output_components;
    out.rgb.resize(std::size_t(out.width) * std::size_t(out.height) * std::size_t(out.components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgb[std::size_t(info.output_scanline) * std::size_t(out.width) * std::size_t(out.components)];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

TJpegRead DecodeWithLibjpeg(const Bytes& jpeg) {
    TJpegRead out;
    jpeg_decompress_struct info{};
    TReadErrors errors{};
    out.ok = Decompress(jpeg, info, errors, out);
    jpeg_destroy_decompress(&info);
    return out;
}

bool HasMarker(const Bytes& jpeg, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return true;
    return false;
}

int ChannelDistance(TColor a, TColor b) {
    int worst = 0;
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

TEST(JpegEncoder, BaselineColourPictureReadsBack) {
    const TBitmap chart = test::ChartBitmap4Bit(160, 120);
    const Bytes jpeg = EncodeJpeg(chart, 90);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_TRUE(HasMarker(jpeg, 0xC0));   // baseline frame
    EXPECT_FALSE(HasMarker(jpeg, 0xC2));  // no progressive frame
    const TJpegRead read = DecodeWithLibjpeg(jpeg);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.width, 160);
    EXPECT_EQ(read.height, 120);
    EXPECT_EQ(read.components, 3);
    EXPECT_FALSE(read.progressive);
    // Inside flat areas (background, plot area, a bar) the colours survive closely.
    for (auto [x, y] : {std::pair{3, 3}, std::pair{40, 30}, std::pair{30, 100}, std::pair{150, 110}})
        EXPECT_LE(ChannelDistance(read.Colour(x, y), chart.Pixel(x, y)), 8) << x << "," << y;
}

TEST(JpegEncoder, PaletteAndTwentyFourBitPicturesOfTheSamePixelsAgree) {
    const TBitmap chart = test::ChartBitmap4Bit(64, 48);
    const TBitmap rgb = test::RgbBitmap(64, 48, [&](int x, int y) { return chart.Pixel(x, y); });
    EXPECT_EQ(EncodeJpeg(chart, 75), EncodeJpeg(rgb, 75));
}

TEST(JpegEncoder, QualityIsLimitedByTheLibrary) {
    const TBitmap chart = test::ChartBitmap24Bit(64, 48);
    // The automation object passes the low 8 bits: 356 becomes 100, 300 becomes 44.
    struct Case {
        int quality, sameAs;
    };
    for (Case c : {Case{356 & 0xFF, 100}, Case{255, 100}, Case{101, 100}, Case{0, 1}, Case{-7, 1}, Case{300 & 0xFF, 44}})
        EXPECT_EQ(EncodeJpeg(chart, c.quality), EncodeJpeg(chart, c.sameAs)) << c.quality;
    EXPECT_NE(EncodeJpeg(chart, 300 & 0xFF), EncodeJpeg(chart, 100));
    EXPECT_LT(EncodeJpeg(chart, 10).size(), EncodeJpeg(chart, 100).size());
}

TEST(JpegEncoder, LibraryErrorsBecomeExceptions) {
    TBitmap wide;
    wide.SetPixelFormat(TPixelFormat::pf4bit);
    wide.SetSize(70000, 1);  // beyond libjpeg's 65500
    try {
        EncodeJpeg(wide, 75);
        ADD_FAILURE() << "a picture libjpeg refuses was encoded";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Maximum supported image dimension is 65500 pixels");
    }
    EXPECT_TRUE(DecodeWithLibjpeg(EncodeJpeg(test::ChartBitmap4Bit(8, 8), 75)).ok);  // and the next call works
}

TEST(JpegEncoder, EmptyPictureIsRefused) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{4, 0}}) {
        TBitmap bitmap;
        bitmap.SetSize(w, h);
        try {
            EncodeJpeg(bitmap, 75);
            ADD_FAILURE() << w << " x " << h;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Cannot encode an empty picture as JPEG.");
        }
    }
}

}  // namespace
}  // namespace pv
