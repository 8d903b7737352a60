#include "platform/encoders/quantise.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "platform/encoders/pixels.h"

namespace pv {

namespace {

constexpr TColor PackRGB(const std::uint8_t* rgb) { return RGB(rgb[0], rgb[1], rgb[2]); }
constexpr int Red(TColor c) { return int(c & 0xFF); }
constexpr int Green(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int Blue(TColor c) { return int((c >> 16) & 0xFF); }

TIndexedPicture BlankPicture(const TBitmap& bitmap) {
    TIndexedPicture picture;
    picture.Width = bitmap.Width();
    picture.Height = bitmap.Height();
    picture.Indices.resize(std::size_t(picture.Width) * std::size_t(picture.Height));
    return picture;
}

// The picture's distinct colours, or nothing when there are more than limit.
std::vector<TColor> FewColours(const TBitmap& bitmap, int limit) {
    std::unordered_set<TColor> seen;
    std::vector<TColor> colours;
    std::vector<std::uint8_t> rgb(std::size_t(bitmap.Width()) * 3);
    const TColourRows rows(bitmap);
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        for (std::size_t p = 0; p < rgb.size(); p += 3) {
            const TColor c = PackRGB(&rgb[p]);
            if (seen.insert(c).second) {
                if (int(colours.size()) == limit) return {};
                colours.push_back(c);
            }
        }
    }
    return colours;
}

TIndexedPicture ExactPicture(const TBitmap& bitmap, std::vector<TColor> colours) {
    TIndexedPicture picture = BlankPicture(bitmap);
    std::unordered_map<TColor, std::uint8_t> index;
    for (std::size_t i = 0; i < colours.size(); ++i) index.emplace(colours[i], std::uint8_t(i));
    std::vector<std::uint8_t> rgb(std::size_t(bitmap.Width()) * 3);
    const TColourRows rows(bitmap);
    auto out = picture.Indices.begin();
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        for (std::size_t p = 0; p < rgb.size(); p += 3) *out++ = index.at(PackRGB(&rgb[p]));
    }
    picture.Palette = std::move(colours);
    return picture;
}

// Median cut over a histogram of 5 bits a channel; each cell keeps the sums
// of its exact colours, so a box's colour is the mean of what it holds.
struct TCell {
    std::uint64_t count = 0;
    std::array<std::uint64_t, 3> sum{};
};
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

constexpr int CellOf(int r, int g, int b) {
    return ((r >> 3) << (2 * kCellBits)) | ((g >> 3) << kCellBits) | (b >> 3);
}
constexpr int CellChannel(int cell, int channel) {
    return (cell >> ((2 - channel) * kCellBits)) & ((1 << kCellBits) - 1);
}

struct TBox {
    std::vector<int> cells;  // non-empty cells
    std::uint64_t count = 0;
    int longest = 0;         // channel of the widest extent
    int extent = 0;
};

void MeasureBox(TBox& box, const std::vector<TCell>& histogram) {
    std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
    box.count = 0;
    for (int cell : box.cells) {
        box.count += histogram[cell].count;
        for (int ch = 0; ch < 3; ++ch) {
            lo[ch] = std::min(lo[ch], CellChannel(cell, ch));
            hi[ch] = std::max(hi[ch], CellChannel(cell, ch));
        }
    }
    box.extent = -1;
    for (int ch = 0; ch < 3; ++ch)
        if (hi[ch] - lo[ch] > box.extent) box.extent = hi[ch] - lo[ch], box.longest = ch;
}

// Splits at the pixel-weighted median of the widest channel; both halves keep cells.
std::pair<TBox, TBox> SplitBox(TBox box, const std::vector<TCell>& histogram) {
    const int ch = box.longest;
    std::sort(box.cells.begin(), box.cells.end(),
              [ch](int a, int b) { return CellChannel(a, ch) < CellChannel(b, ch); });
    std::uint64_t running = 0;
    std::size_t cut = 1;
    for (; cut < box.cells.size(); ++cut) {
        running += histogram[box.cells[cut - 1]].count;
        if (running * 2 >= box.count) break;
    }
    cut = std::min(cut, box.cells.size() - 1);
    TBox low, high;
    low.cells.assign(box.cells.begin(), box.cells.begin() + std::ptrdiff_t(cut));
    high.cells.assign(box.cells.begin() + std::ptrdiff_t(cut), box.cells.end());
    MeasureBox(low, histogram);
    MeasureBox(high, histogram);
    return {std::move(low), std::move(high)};
}

std::vector<TColor> MedianCutPalette(const TBitmap& bitmap, int maxColours) {
    std::vector<TCell> histogram(kCells);
    std::vector<std::uint8_t> rgb(std::size_t(bitmap.Width()) * 3);
    const TColourRows rows(bitmap);
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        for (std::size_t p = 0; p < rgb.size(); p += 3) {
            TCell& cell = histogram[CellOf(rgb[p], rgb[p + 1], rgb[p + 2])];
            ++cell.count;
            for (int ch = 0; ch < 3; ++ch) cell.sum[ch] += rgb[p + ch];
        }
    }
    std::vector<TBox> boxes(1);
    for (int cell = 0; cell < kCells; ++cell)
        if (histogram[cell].count) boxes[0].cells.push_back(cell);
    MeasureBox(boxes[0], histogram);
    while (int(boxes.size()) < maxColours) {
        // The box that is both crowded and wide gains most from a split.
        auto best = boxes.end();
        std::uint64_t bestScore = 0;
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            const std::uint64_t score = it->cells.size() > 1 ? it->count * std::uint64_t(it->extent + 1) : 0;
            if (score > bestScore) bestScore = score, best = it;
        }
        if (best == boxes.end()) break;
        auto [low, high] = SplitBox(std::move(*best), histogram);
        *best = std::move(low);
        boxes.push_back(std::move(high));
    }
    std::vector<TColor> palette;
    for (const TBox& box : boxes) {
        std::array<std::uint64_t, 3> sum{};
        for (int cell : box.cells)
            for (int ch = 0; ch < 3; ++ch) sum[ch] += histogram[cell].sum[ch];
        auto mean = [&](int ch) { return int((sum[ch] + box.count / 2) / box.count); };
        palette.push_back(RGB(mean(0), mean(1), mean(2)));
    }
    return palette;
}

// Nearest palette colour by squared distance: entries sorted by green, searched
// outward from the green of the colour until no nearer entry can follow.
class TNearestColour {
public:
    explicit TNearestColour(const std::vector<TColor>& palette) : order_(palette.size()) {
        std::iota(order_.begin(), order_.end(), std::uint8_t(0));
        std::sort(order_.begin(), order_.end(),
                  [&](int a, int b) { return Green(palette[a]) < Green(palette[b]); });
        for (std::uint8_t i : order_) sorted_.push_back(palette[i]);
    }

    // Error diffusion asks for the same colours again and again (flat areas).
    std::uint8_t Find(int r, int g, int b) {
        const std::uint32_t key = RGB(r, g, b) + 1;  // 0 marks an empty slot
        TSlot& slot = cache_[(key * 2654435761u) >> (32 - kCacheBits)];
        if (slot.key != key) slot = {key, Search(r, g, b)};
        return slot.index;
    }

private:
    struct TSlot {
        std::uint32_t key = 0;
        std::uint8_t index = 0;
    };
    static constexpr int kCacheBits = 12;

    std::uint8_t Search(int r, int g, int b) const {
        const auto start = std::lower_bound(sorted_.begin(), sorted_.end(), g,
                                            [](TColor c, int v) { return Green(c) < v; });
        int best = 0;
        int bestDistance = 1 << 30;
        auto consider = [&](std::ptrdiff_t i) {
            const TColor c = sorted_[std::size_t(i)];
            const int dg = Green(c) - g;
            if (dg * dg >= bestDistance) return false;
            const int dr = Red(c) - r, db = Blue(c) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = int(i);
            return true;
        };
        const std::ptrdiff_t n = std::ptrdiff_t(sorted_.size());
        std::ptrdiff_t up = start - sorted_.begin(), down = up - 1;
        bool goUp = true, goDown = true;
        while (goUp || goDown) {
            if (goUp) goUp = up < n && consider(up++);
            if (goDown) goDown = down >= 0 && consider(down--);
        }
        return order_[std::size_t(best)];
    }

    std::vector<std::uint8_t> order_;
    std::vector<TColor> sorted_;
    std::vector<TSlot> cache_ = std::vector<TSlot>(std::size_t(1) << kCacheBits);
};

// An error kept in sixteenths, rounded to whole steps (halves away from zero).
constexpr int Sixteenths(int e) { return e >= 0 ? (e + 8) / 16 : -((8 - e) / 16); }

// Floyd-Steinberg: 7/16 of a pixel's error goes right, 3/16, 5/16 and 1/16 to
// the row below (left, under, right). Errors are kept in sixteenths.
TIndexedPicture DitheredPicture(const TBitmap& bitmap, std::vector<TColor> palette) {
    TIndexedPicture picture = BlankPicture(bitmap);
    TNearestColour nearest(palette);
    const int width = bitmap.Width();
    std::vector<std::uint8_t> rgb(std::size_t(width) * 3);
    std::vector<int> here(std::size_t(width + 2) * 3), below(here.size());
    const TColourRows rows(bitmap);
    auto out = picture.Indices.begin();
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        std::fill(below.begin(), below.end(), 0);
        for (int x = 0; x < width; ++x) {
            int* error = &here[std::size_t(x + 1) * 3];
            std::array<int, 3> want;
            for (int ch = 0; ch < 3; ++ch)
                want[ch] = std::clamp(rgb[std::size_t(x) * 3 + ch] + Sixteenths(error[ch]), 0, 255);
            const std::uint8_t index = nearest.Find(want[0], want[1], want[2]);
            *out++ = index;
            const TColor got = palette[index];
            const std::array<int, 3> miss{want[0] - Red(got), want[1] - Green(got), want[2] - Blue(got)};
            int* next = &below[std::size_t(x + 1) * 3];
            for (int ch = 0; ch < 3; ++ch) {
                error[3 + ch] += miss[ch] * 7;
                next[ch - 3] += miss[ch] * 3;
                next[ch] += miss[ch] * 5;
                next[3 + ch] += miss[ch];
            }
        }
        std::swap(here, below);
    }
    picture.Palette = std::move(palette);
    return picture;
}

}  // namespace

TIndexedPicture IndicesOf(const TBitmap& bitmap) {
    TIndexedPicture picture = BlankPicture(bitmap);
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    picture.Palette = bitmap.Palette();
    picture.Palette.resize(std::size_t(1) << bits, 0);
    auto out = picture.Indices.begin();
    for (int y = 0; y < picture.Height; ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < picture.Width; ++x) *out++ = PackedIndex(row, x, bits);
    }
    return picture;
}

TIndexedPicture ReduceColours(const TBitmap& bitmap, int maxColours) {
    maxColours = std::clamp(maxColours, 2, 256);
    std::vector<TColor> colours = FewColours(bitmap, maxColours);
    if (!colours.empty() || bitmap.Width() == 0 || bitmap.Height() == 0)
        return ExactPicture(bitmap, std::move(colours));
    return DitheredPicture(bitmap, MedianCutPalette(bitmap, maxColours));
}

void OptimiseColourMap(TIndexedPicture& picture) {
    std::array<std::uint64_t, 256> uses{};
    for (std::uint8_t i : picture.Indices) ++uses[i];
    // One group per distinct colour in use, named by its first palette index.
    struct TGroup {
        TColor colour;
        std::uint64_t uses;
        int first;
    };
    std::vector<TGroup> groups;
    std::array<int, 256> groupOf{};
    for (int i = 0; i < int(picture.Palette.size()) && i < 256; ++i) {
        if (!uses[i]) continue;
        auto g = std::find_if(groups.begin(), groups.end(),
                              [&](const TGroup& t) { return t.colour == picture.Palette[i]; });
        if (g == groups.end()) g = groups.insert(groups.end(), {picture.Palette[i], 0, i});
        g->uses += uses[i];
        groupOf[i] = int(g - groups.begin());
    }
    std::vector<int> rank(groups.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(),
                     [&](int a, int b) { return groups[a].uses > groups[b].uses; });
    std::vector<int> slotOfGroup(groups.size());
    std::vector<TColor> palette;
    for (int g : rank) {
        slotOfGroup[g] = int(palette.size());
        palette.push_back(groups[g].colour);
    }
    std::array<std::uint8_t, 256> remap{};
    for (int i = 0; i < 256; ++i)
        if (uses[i]) remap[i] = std::uint8_t(slotOfGroup[groupOf[i]]);
    for (std::uint8_t& i : picture.Indices) i = remap[i];
    picture.Palette = std::move(palette);
}

}  // namespace pv
