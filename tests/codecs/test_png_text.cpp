/*
 * Checks how TmzPNGImage keeps its text metadata and writes it as tEXt chunks: keywords are
 * matched regardless of case, chunks come out in a fixed order, text is narrowed to Latin-1, and
 * creation times convert between a day count and text. TextChunks saves the image, expects
 * pngcheck to accept the file, and splits each tEXt payload at its first zero byte into keyword
 * and text. Creation times count days from 30 Dec 1899, with the fraction as the time of day, so 0
 * is that midnight.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "codecs/mzPNGImage.h"
#include "platform/text/utf.h"
#include "tests/platform/encoders/test_bitmaps.h"
#include "tests/support/png_reading.h"

namespace pv {
namespace {

using test::Bytes;

// 2015-01-05 (a Monday) 12:34:56.
constexpr double kMonday = 42009 + (12 * 3600 + 34 * 60 + 56) / 86400.0;

// The image is saved again on every call, so the result always reflects the text state at the
// moment of the call.
std::vector<std::pair<std::string, std::string>> TextChunks(TmzPNGImage& image) {
    Bytes png;
    image.SaveToStream(png);
    EXPECT_EQ(test::PngcheckComplaints(png), "");
    std::vector<std::pair<std::string, std::string>> texts;
    for (const test::TChunk& c : test::Chunks(png)) {
        if (c.type != "tEXt") continue;
        const std::string data(c.data.begin(), c.data.end());
        const std::size_t zero = data.find('\0');
        texts.emplace_back(data.substr(0, zero), data.substr(zero + 1));
    }
    return texts;
}

TmzPNGImage SmallImage() {
    TmzPNGImage image;
    image.Assign(test::ChartBitmap4Bit(4, 4));
    return image;
}

TEST(PngText, ChunksInFixedOrderWithCreationTimeLayout) {
    TmzPNGImage image = SmallImage();
    image.SetTextComment(u"made by a test");
    image.SetTextTitle(u"Sales");
    image.SetTextCreationTime(kMonday);
    image.SetTextSource(u"");
    image.SetTextAuthor(u"Zo\u00EB \u4E2D");  // Latin-1 kept, the rest replaced
    EXPECT_TRUE(image.HasText());
    using Texts = std::vector<std::pair<std::string, std::string>>;
    // The empty Source adds no chunk, and the chunks follow a fixed keyword order rather than the
    // order of the setters: Comment was set first but is written last.
    EXPECT_EQ(TextChunks(image), (Texts{{"Title", "Sales"},
                                        {"Author", "Zo\xEB ?"},
                                        {"Creation Time", "Mon, 05 Jan 2015 12:34:56"},
                                        {"Comment", "made by a test"}}));
    // ClearText removes every entry, so the next save writes no tEXt chunk at all.
    image.ClearText();
    EXPECT_FALSE(image.HasText());
    EXPECT_TRUE(TextChunks(image).empty());
}

// Each of the ten known keywords is stored under its canonical name whatever its case, so
// DISCLAIMER finds the value set as disclaimer; an unknown keyword such as Subject is dropped and
// reads back empty.
TEST(PngText, EveryKeywordInCapitalsOrNot) {
    TmzPNGImage image = SmallImage();
    const char16_t* names[] = {u"title",    u"AUTHOR",     u"Description", u"copyright", u"software", u"disclaimer",
                               u"Warning",  u"SOURCE",     u"comment",     u"Collection"};
    for (const char16_t* name : names) image.SetTextMetadata(name, name);
    image.SetTextMetadata(u"Subject", u"ignored");
    EXPECT_EQ(image.TextTitle(), u"title");
    EXPECT_EQ(image.TextCollection(), u"Collection");
    EXPECT_EQ(image.GetTextMetadata(u"DISCLAIMER"), u"disclaimer");
    EXPECT_EQ(image.GetTextMetadata(u"Subject"), u"");
    // Creation Time was never set, so it reads as 0 and adds no chunk, which leaves ten chunks for
    // ten keywords.
    EXPECT_EQ(image.TextCreationTime(), 0);
    EXPECT_EQ(TextChunks(image).size(), 10u);
}

TEST(PngText, CreationTimeTexts) {
    struct Case {
        double time;
        const char16_t* text;
    };
    const Case cases[] = {
        {kMonday, u"Mon, 05 Jan 2015 12:34:56"},
        {0, u"Sat, 30 Dec 1899 00:00:00"},
        {1.75, u"Sun, 31 Dec 1899 18:00:00"},
        {-1.25, u"Fri, 29 Dec 1899 06:00:00"},
        {36526, u"Sat, 01 Jan 2000 00:00:00"},
        {2958465.5, u"Fri, 31 Dec 9999 12:00:00"},
        {1e300, u""},
    };
    for (const Case& c : cases) {
        TmzPNGImage image;
        image.SetTextCreationTime(c.time);
        EXPECT_EQ(image.GetTextMetadata(u"Creation Time"), c.text) << c.time;
        if (c.time != 0 && *c.text) {  // the text of time 0 reads as "no time": see below
            image.SetTextMetadata(u"CREATION TIME", c.text);
            EXPECT_NEAR(image.TextCreationTime(), c.time, 1e-6) << c.time;
        }
    }
}

// Text not in the fixed form is read as a regional date, here month/day/year; text that cannot be
// read at all gives the current local time.
TEST(PngText, CreationTimeFromRegionalTextOrNow) {
    TmzPNGImage image;
    image.SetTextMetadata(u"Creation Time", u"1/5/2015 12:34:56 PM");
    EXPECT_NEAR(image.TextCreationTime(), kMonday, 1e-6);
    image.SetTextMetadata(u"Creation Time", u"1/5/2015");
    // A date without a time of day reads as midnight, the plain day count 42009.
    EXPECT_EQ(image.TextCreationTime(), 42009);

    const double unixEpoch = 25569;
    // Seconds since the Unix epoch, turned into days and shifted onto the 1899-based day count.
    const double now = unixEpoch + double(std::time(nullptr)) / 86400;
    // Day 32, month 13, free words and empty text all fail to parse and fall back to now.
    for (const char16_t* text : {u"yesterday", u"Mon, 32 Jan 2015 12:34:56", u"13/13/2015", u""}) {
        image.SetTextMetadata(u"Creation Time", text);
        EXPECT_NEAR(image.TextCreationTime(), now, 1.0) << ToUtf8(text);  // local time, within a day
    }
}

}  // namespace
}  // namespace pv
