// The LZW stream against giflib's own encoder, byte for byte: at every code
// size, across table restarts and at the edges of the 255-byte sub-blocks.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <functional>
#include <random>

#include "platform/encoders/lzw.h"
#include "test_bitmaps.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The image data giflib writes for the indices as rows of the given width:
// the sub-blocks after the code size byte, without the empty block that ends them.
Bytes GiflibImageData(const Bytes& indices, int width, int minCodeSize) {
    Bytes file;
    auto write = [](GifFileType* gif, const GifByteType* data, int n) {
        static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + n);
        return n;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&file, write, &error);
    std::vector<GifColorType> colours(std::size_t(1) << minCodeSize);
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    const int height = int(indices.size()) / width;
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    Bytes rows = indices;  // giflib masks each row in place
    for (int y = 0; y < height; ++y) EGifPutLine(gif, &rows[std::size_t(y) * std::size_t(width)], width);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    // Header, screen descriptor, colour table, image descriptor, code size byte.
    const std::size_t start = 6 + 7 + 3 * colours.size() + 10 + 1;
    return Bytes(file.begin() + std::ptrdiff_t(start), file.end() - 2);  // less the empty block and trailer
}

Bytes Picture(int width, int height, const std::function<int(int, int)>& index) {
    Bytes indices;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) indices.push_back(std::uint8_t(index(x, y)));
    return indices;
}

TEST(Lzw, SameBytesAsGiflib) {
    std::mt19937 random(7);
    auto noise = [&](int values) { return [&random, values](int, int) { return int(random() % unsigned(values)); }; };
    // Runs of random length (1 to 300) and colour, wrapping from row to row.
    auto runs = [&](int values) {
        return [&random, values, left = 0, colour = 0](int, int) mutable {
            if (left-- == 0) left = int(random() % 300), colour = int(random() % unsigned(values));
            return colour;
        };
    };
    struct Case {
        const char* name;
        int minCodeSize, width, height;
        std::function<int(int, int)> index;
    };
    const Case cases[] = {
        {"one pixel", 2, 1, 1, [](int, int) { return 1; }},
        {"one colour in long runs", 4, 1000, 300, [](int, int) { return 9; }},
        {"a chart", 4, 400, 300, [](int x, int y) { return test::ChartIndex(x, y, 400, 300); }},
        {"noise of 2 bits (the table restarts often)", 2, 300, 200, noise(4)},
        {"noise of 8 bits", 8, 300, 200, noise(256)},
        {"runs, 2 bits", 2, 500, 300, runs(4)},
        {"runs, 3 bits", 3, 500, 300, runs(8)},
        {"runs, 5 bits", 5, 500, 300, runs(32)},
        {"runs, 6 bits", 6, 500, 300, runs(64)},
        {"runs, 7 bits", 7, 500, 300, runs(128)},
        {"runs, 8 bits", 8, 500, 300, runs(256)},
        {"stripes one pixel wide", 8, 257, 33, [](int x, int) { return x % 2 ? 200 : 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes indices = Picture(c.width, c.height, c.index);
        const Bytes expected = GiflibImageData(indices, c.width, c.minCodeSize);
        EXPECT_EQ(CompressLzw(indices, c.minCodeSize), expected);
        // Fed a row at a time, as the GIF writer feeds palette bitmaps: runs
        // that cross rows are cut, the codes must not change.
        TLzwCompressor byRows(c.minCodeSize);
        for (int y = 0; y < c.height; ++y)
            byRows.Write(std::span(indices).subspan(std::size_t(y) * c.width, std::size_t(c.width)));
        EXPECT_EQ(byRows.Finish(), expected);
    }
}

// A stream that exactly fills its last sub-block is followed by no empty one.
TEST(Lzw, StreamEndingOnAFullBlock) {
    std::mt19937 random(11);
    Bytes indices;
    for (int n = 1; n < 2000; ++n) {
        indices.push_back(std::uint8_t(random()));
        const Bytes blocks = CompressLzw(indices, 8);
        std::size_t last = 0;
        for (std::size_t at = 0; at < blocks.size(); at += std::size_t(blocks[at]) + 1) last = at;
        if (blocks[last] != 255) continue;
        EXPECT_EQ(blocks, GiflibImageData(indices, int(indices.size()), 8));
        return;
    }
    FAIL() << "no length filled the last block";
}

}  // namespace
}  // namespace pv
