/*
 * Tests the JPEG encoder by reading its output back with libjpeg. It checks for a baseline
 * three-component frame with flat colours close to the source, and for identical bytes from
 * palette and 24-bit bitmaps of the same pixels. Quality is held to the library's range, libjpeg
 * errors become exceptions and empty pictures are refused.
 */
#include <gtest/gtest.h>

#include "platform/encoders/jpeg.h"
#include "platform/errors.h"
#include "test_bitmaps.h"
#include "tests/support/jpeg_reading.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

using test::ChannelDistance;
using test::DecodeWithLibjpeg;
using test::TJpegRead;

// Any 0xFF followed by the marker code anywhere in the data counts as a match.
bool HasMarker(const Bytes& jpeg, std::uint8_t marker) {
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return true;
    return false;
}

TEST(JpegEncoder, BaselineColourPictureReadsBack) {
    const TBitmap chart = test::ChartBitmap4Bit(160, 120);
    const Bytes jpeg = EncodeJpeg(chart, 90);
    ASSERT_GT(jpeg.size(), 4u);
    // 0xFF 0xD8 is the start-of-image marker.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_TRUE(HasMarker(jpeg, 0xC0));   // baseline frame
    EXPECT_FALSE(HasMarker(jpeg, 0xC2));  // no progressive frame
    const TJpegRead read = DecodeWithLibjpeg(jpeg);
    ASSERT_TRUE(read.ok());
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
    // Equal bytes show that a palette picture is expanded to the same RGB pixels before encoding.
    EXPECT_EQ(EncodeJpeg(chart, 75), EncodeJpeg(rgb, 75));
}

TEST(JpegEncoder, QualityIsLimitedByTheLibrary) {
    const TBitmap chart = test::ChartBitmap24Bit(64, 48);
    // The automation object passes the low 8 bits: 356 becomes 100, 300 becomes 44.
    struct Case {
        int quality, sameAs;
    };
    // Values above 100 give the same output as 100, and values of 0 or below give the same output
    // as 1. 300 & 0xFF is 44, which lies inside the range.
    for (Case c : {Case{356 & 0xFF, 100}, Case{255, 100}, Case{101, 100}, Case{0, 1}, Case{-7, 1}, Case{300 & 0xFF, 44}})
        EXPECT_EQ(EncodeJpeg(chart, c.quality), EncodeJpeg(chart, c.sameAs)) << c.quality;
    // The masked 300 is encoded as 44, not raised to 100.
    EXPECT_NE(EncodeJpeg(chart, 300 & 0xFF), EncodeJpeg(chart, 100));
    // Lower quality must give a smaller file.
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
        // The message is libjpeg's own text for the limit.
        EXPECT_STREQ(e.what(), "Maximum supported image dimension is 65500 pixels");
    }
    // After a library error the encoder must still produce a valid file on the next call.
    EXPECT_TRUE(DecodeWithLibjpeg(EncodeJpeg(test::ChartBitmap4Bit(8, 8), 75)).ok());  // and the next call works
}

TEST(JpegEncoder, EmptyPictureIsRefused) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{4, 0}}) {
        TBitmap bitmap;
        // No pixel format is set, so the default format is used.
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
