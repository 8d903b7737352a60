/*
 * Tests TBitmap pixel storage at 1, 4, 8 and 24 bits, palette look-up, resizing, and size limits
 * that throw EOutOfResources. It also covers copying, moving, and handles: releasing a bitmap to
 * an HBITMAP, finding it again and deleting it. Indexed builds a paletted bitmap in the order
 * format, palette, size. Tests write through SetPixel or the Canvas and read back through Pixel.
 */
#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "surface_test_util.h"

namespace pv {
namespace {

using namespace pv::testing;

// Sixteen distinct colours fill a 4-bit palette exactly and leave filler entries at 8 bits.
const std::vector<TColor> kSixteen = {kBlack, kWhite, kRed, RGB(0, 128, 0), kBlue, kYellow, RGB(128, 128, 128),
                                      RGB(0, 255, 255), RGB(255, 0, 255), RGB(64, 0, 0), RGB(0, 64, 0),
                                      RGB(0, 0, 64), RGB(192, 192, 192), RGB(255, 128, 0), RGB(10, 20, 30),
                                      RGB(200, 100, 50)};

TBitmap Indexed(TPixelFormat format, std::vector<TColor> palette, int width = 20, int height = 3) {
    TBitmap b;
    b.SetPixelFormat(format);
    b.SetPalette(std::move(palette));
    b.SetSize(width, height);
    return b;
}

TEST(Bitmap, ColoursReadBackPerFormat) {
    struct Case {
        TPixelFormat format;
        std::vector<TColor> palette;
        TColor written;
        TColor read;
    };
    const Case cases[] = {
        {TPixelFormat::pf24bit, {}, RGB(1, 2, 3), RGB(1, 2, 3)},
        {TPixelFormat::pf1bit, {kBlack, kWhite}, RGB(200, 190, 210), kWhite},
        {TPixelFormat::pf1bit, {kBlack, kWhite}, RGB(20, 90, 10), kBlack},
        {TPixelFormat::pf4bit, kSixteen, RGB(200, 100, 50), RGB(200, 100, 50)},  // exact entry 15
        {TPixelFormat::pf4bit, kSixteen, RGB(250, 5, 5), kRed},                  // nearest
        {TPixelFormat::pf8bit, kSixteen, RGB(10, 20, 30), RGB(10, 20, 30)},
        {TPixelFormat::pf8bit, kSixteen, RGB(1, 1, 1), kBlack},  // padding entries are black too
    };
    for (const Case& c : cases) {
        TBitmap b = c.palette.empty() ? TBitmap() : Indexed(c.format, c.palette);
        b.SetSize(20, 3);
        // Columns 0, 1, 7, 8 and 19 hit both sides of a packed byte boundary and the last column.
        for (int x : {0, 1, 7, 8, 19}) {
            b.SetPixel(x, 1, c.written);
            EXPECT_EQ(b.Pixel(x, 1), c.read) << "bits " << BitsPerPixel(c.format) << " x " << x;
        }
        // Column 2 is never written, so it must still hold the cleared colour: black at 24 bits,
        // palette entry 0 otherwise.
        EXPECT_EQ(b.Pixel(2, 1), c.format == TPixelFormat::pf24bit ? kBlack : c.palette.at(0)) << "neighbour kept";
        // Reads outside the picture return 0xFFFFFFFF instead of failing.
        EXPECT_EQ(b.Pixel(-1, 0), 0xFFFFFFFFu);
        EXPECT_EQ(b.Pixel(20, 0), 0xFFFFFFFFu);
    }
}

TEST(Bitmap, NearestIndexPrefersTheExactEntryAndTheFirstOfEqualOnes) {
    // kRed at entries 0 and 2 checks that the first of two equal entries wins. RGB(0, 0, 253) is 2
    // away from kBlue and 3 from entry 3, so entry 1 is chosen.
    TBitmap b = Indexed(TPixelFormat::pf8bit, {kRed, kBlue, kRed, RGB(0, 0, 250)});
    EXPECT_EQ(b.NearestIndex(kRed), 0);
    EXPECT_EQ(b.NearestIndex(RGB(0, 0, 250)), 3);
    EXPECT_EQ(b.NearestIndex(RGB(0, 0, 253)), 1);
    // The four given colours are padded out to a full 256-entry palette.
    EXPECT_EQ(b.Palette().size(), 256u);
}

// Look-ups are remembered per bitmap; a new palette, format or copied-in
// picture must not reuse them.
TEST(Bitmap, ColoursFollowEveryPaletteChange) {
    // Every colour is in kSixteen, so each must read back exactly; a look-up kept from the
    // previous palette would pick a wrong index.
    const std::vector<TColor> colours = {kRed, kBlue, kYellow, kWhite, RGB(0, 128, 0), kRed, kBlack};
    std::vector<TColor> reversed(kSixteen.rbegin(), kSixteen.rend());
    TBitmap b = Indexed(TPixelFormat::pf8bit, kSixteen, 8, 1);
    auto drawAndCheck = [&](const char* step) {
        for (size_t i = 0; i < colours.size(); ++i) b.SetPixel(int(i), 0, colours[i]);
        for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(b.Pixel(int(i), 0), colours[i]) << step << " " << i;
    };
    drawAndCheck("first palette");
    b.SetPalette(reversed);
    drawAndCheck("reversed palette");
    // Switching to 4 bits and reloading kSixteen checks that a format change also drops remembered
    // look-ups.
    b.SetPixelFormat(TPixelFormat::pf4bit);
    b.SetPalette(kSixteen);
    drawAndCheck("4-bit");
    b = Indexed(TPixelFormat::pf4bit, reversed, 8, 1);
    drawAndCheck("copied in");
}

// Spans across byte boundaries of packed rows set exactly their own pixels.
TEST(Bitmap, SpansInPackedRowsTouchOnlyTheirPixels) {
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit}) {
        // Spans start and end on the byte boundaries 0, 8 and 16 and inside them. 21 columns leave
        // a partial last byte at 1 and 4 bits.
        for (auto [from, to] : {std::pair{3, 14}, {0, 8}, {8, 16}, {5, 6}, {0, 21}, {9, 21}}) {
            TBitmap b = Indexed(format, {kBlack, kWhite}, 21, 3);
            TCanvas& c = b.Canvas();
            c.Pen.Color = kWhite;
            c.Brush.SetColor(kWhite);
            // Right and bottom are exclusive, so the rectangle covers columns from to to - 1 of
            // row 1 only, as the loop checks.
            c.Rectangle(from, 1, to, 2);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 21; ++x)
                    ASSERT_EQ(b.Pixel(x, y), (y == 1 && x >= from && x < to) ? kWhite : kBlack)
                        << BitsPerPixel(format) << " bits, span " << from << ".." << to << " at " << x << "," << y;
        }
    }
}

TEST(Bitmap, ResizeKeepsTheOverlapAndClearsTheRest) {
    for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf24bit}) {
        TBitmap b;
        b.SetPixelFormat(format);
        if (format != TPixelFormat::pf24bit) b.SetPalette({kBlack, kWhite});
        b.SetSize(10, 4);
        for (int x = 0; x < 10; ++x) b.SetPixel(x, 1, kWhite);
        b.SetWidth(3);   // cuts inside a packed byte
        b.SetWidth(10);  // the cut-off pixels must not come back
        b.SetHeight(6);
        // Columns 0..2 of row 1 survive the shrink to 3 and the regrowth to 10, and the rows added
        // by SetHeight come back black.
        EXPECT_EQ(b.Pixel(2, 1), kWhite);
        EXPECT_EQ(b.Pixel(3, 1), kBlack) << BitsPerPixel(format);
        EXPECT_EQ(b.Pixel(9, 1), kBlack);
        EXPECT_EQ(b.Pixel(2, 5), kBlack);
    }
}

TEST(Bitmap, SizesOutOfReach) {
    TBitmap b;
    // A negative width is clamped to 0 while the height is kept.
    b.SetSize(-5, 7);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 7);
    b.SetSize(30, 20);
    b.SetPixel(1, 1, kRed);
    struct Case {
        int width, height;
        const char* message;
    };
    // Each size is refused with a message naming the request, even 2147483647 x 0, whose pixel
    // count is zero.
    const Case cases[] = {
        {65535, 65535, "Not enough memory for a bitmap of 65535 x 65535 pixels."},
        {2147483647, 1, "Not enough memory for a bitmap of 2147483647 x 1 pixels."},
        {2147483647, 0, "Not enough memory for a bitmap of 2147483647 x 0 pixels."},
        {20000, 20000, "Not enough memory for a bitmap of 20000 x 20000 pixels."},
    };
    for (const Case& c : cases) {
        try {
            b.SetSize(c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " was accepted";
        } catch (const EOutOfResources& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused SetSize leaves the previous 30 x 20 picture and its pixels untouched.
        EXPECT_EQ(b.Width(), 30);  // nothing lost
        EXPECT_EQ(b.Pixel(1, 1), kRed);
    }
    // A wide 1-bit picture fits where the same in 24 bits does not.
    b.SetPixelFormat(TPixelFormat::pf1bit);
    b.SetSize(65535, 3000);
    // A format change re-checks the limit: 196605000 pixels are accepted at 1 bit but refused at
    // 24, and the failed change keeps pf1bit.
    EXPECT_THROW(b.SetPixelFormat(TPixelFormat::pf24bit), EOutOfResources);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
}

TEST(Bitmap, CopiesAreIndependentAndMovesEmptyTheSource) {
    TBitmap a = Indexed(TPixelFormat::pf4bit, kSixteen, 5, 5);
    a.SetPixel(2, 2, kRed);
    // A copy has its own pixels: writing to it leaves a unchanged, while the palettes compare
    // equal.
    TBitmap copy(a);
    copy.SetPixel(2, 2, kBlue);
    EXPECT_EQ(a.Pixel(2, 2), kRed);
    EXPECT_EQ(copy.Palette(), a.Palette());

    TBitmap assigned;
    // After Assign, the canvas draws on the assigned bitmap, and a's row 0 stays black.
    assigned.Assign(a);
    assigned.Canvas().Pen.Color = kYellow;
    assigned.Canvas().MoveTo(0, 0);
    assigned.Canvas().LineTo(5, 0);  // draws on itself, not on the source
    EXPECT_EQ(assigned.Pixel(1, 0), kYellow);
    EXPECT_EQ(a.Pixel(1, 0), kBlack);

    TBitmap moved(std::move(a));
    EXPECT_EQ(moved.Pixel(2, 2), kRed);
    // The moved-from bitmap is empty but can be resized and drawn on again.
    EXPECT_EQ(a.Width(), 0);
    a.SetSize(2, 2);  // the source stays usable
    a.Canvas().SetPixel(1, 1, kRed);
    EXPECT_EQ(a.Pixel(1, 1), kRed);
}

TEST(Handles, ReleaseLookUpAndDelete) {
    TBitmap b = Indexed(TPixelFormat::pf8bit, kSixteen, 7, 4);
    b.SetPixel(3, 2, kYellow);
    // ReleaseHandle hands the picture over to an HBITMAP and leaves the bitmap at 0 x 0.
    const HBITMAP h = b.ReleaseHandle();
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);

    THandleInfo info;
    ASSERT_TRUE(GetHandleInfo(h, info));
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, 4);
    EXPECT_EQ(info.BitsPerPixel, 8);
    // While the handle lives, BitmapFromHandle gives back its pixels.
    EXPECT_EQ(BitmapFromHandle(h).Pixel(3, 2), kYellow);

    // A second delete returns false. After that, GetHandleInfo no longer knows the handle, and
    // BitmapFromHandle throws EInvalidGraphic.
    EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_FALSE(GetHandleInfo(h, info));
    try {
        BitmapFromHandle(h);
        ADD_FAILURE() << "deleted handle still valid";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Invalid bitmap handle.");
    }
}

// Four threads each make 200 bitmaps sized by thread and step, and delete the odd ones at once, so
// handles are created and freed concurrently.
TEST(Handles, ThreadsGetDistinctHandles) {
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::vector<HBITMAP>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                TBitmap b;
                b.SetSize(t + 1, i + 1);
                const HBITMAP h = b.ReleaseHandle();
                if (i % 2) DeleteObject(h);
                else kept[size_t(t)].push_back(h);
            }
        });
    for (std::thread& t : threads) t.join();
    std::set<HBITMAP> all;
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < kept[size_t(t)].size(); ++i) {
            // Kept handles come from the even steps, so entry i had height 2 * i + 1; each must be
            // unique across all threads.
            const HBITMAP h = kept[size_t(t)][i];
            EXPECT_TRUE(all.insert(h).second);
            THandleInfo info;
            ASSERT_TRUE(GetHandleInfo(h, info));
            EXPECT_EQ(info.Width, t + 1);
            EXPECT_EQ(info.Height, int(2 * i + 1));
            EXPECT_TRUE(DeleteObject(h));
        }
}

}  // namespace
}  // namespace pv
