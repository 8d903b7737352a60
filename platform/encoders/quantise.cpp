#include "platform/encoders/quantise.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <span>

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

// Colours numbered in the order they first appear, at most limit of them, in
// an open-addressing table with twice as many slots as colours it may hold.
class TColourNumbers {
public:
    explicit TColourNumbers(int limit) : limit_(limit) {}

    // The colour's number, or -1 when it would be one more than the limit.
    int NumberOf(TColor colour) {
        const std::uint32_t key = colour + 1;  // 0 marks an empty slot
        for (std::uint32_t slot = (key * 2654435761u) >> (32 - kBits);; slot = (slot + 1) % kSlots) {
            if (keys_[slot] == key) return numbers_[slot];
            if (keys_[slot] == 0) {
                if (int(colours_.size()) == limit_) return -1;
                keys_[slot] = key;
                numbers_[slot] = std::uint8_t(colours_.size());
                colours_.push_back(colour);
                return numbers_[slot];
            }
        }
    }
    std::vector<TColor>& Colours() { return colours_; }

private:
    static constexpr int kBits = 9;
    static constexpr std::uint32_t kSlots = 1u << kBits;
    int limit_;
    std::array<std::uint32_t, kSlots> keys_{};
    std::array<std::uint8_t, kSlots> numbers_{};
    std::vector<TColor> colours_;
};

// The picture in its own colours, numbered as they first appear; nothing when
// it has more than limit colours. A run of one colour costs one look-up.
std::optional<TIndexedPicture> ExactPicture(const TBitmap& bitmap, int limit) {
    TIndexedPicture picture = BlankPicture(bitmap);
    TColourNumbers numbers(limit);
    std::vector<std::uint8_t> rgb(std::size_t(bitmap.Width()) * 3);
    const TColourRows rows(bitmap);
    auto out = picture.Indices.begin();
    TColor previous = 0;
    int number = -1;
    for (int y = 0; y < bitmap.Height(); ++y) {
        rows.ReadRGB(y, rgb.data());
        for (std::size_t p = 0; p < rgb.size(); p += 3) {
            const TColor c = PackRGB(&rgb[p]);
            if (c != previous || number < 0) {
                number = numbers.NumberOf(c);
                if (number < 0) return std::nullopt;
                previous = c;
            }
            *out++ = std::uint8_t(number);
        }
    }
    picture.Palette = std::move(numbers.Colours());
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

// Pixels a palette index colours, counted a run at a time; a lone pixel is
// counted at once, so noisy pictures do not pay for the run search.
std::array<std::uint64_t, 256> CountUses(std::span<const std::uint8_t> indices) {
    std::array<std::uint64_t, 256> uses{};
    for (std::size_t i = 0; i < indices.size();) {
        const std::size_t run = i + 1 < indices.size() && indices[i + 1] != indices[i] ? 1 : RunLength(indices, i);
        uses[indices[i]] += run;
        i += run;
    }
    return uses;
}

}  // namespace

// The depth is chosen once a row, not once a pixel.
void UnpackRow(const std::uint8_t* row, int width, int bits, std::uint8_t* out) {
    switch (bits) {
    case 8:
        std::copy_n(row, width, out);
        break;
    case 4:
        for (int x = 0; x + 1 < width; x += 2) {
            out[x] = row[x / 2] >> 4;
            out[x + 1] = row[x / 2] & 0x0F;
        }
        if (width % 2) out[width - 1] = row[width / 2] >> 4;
        break;
    default:
        for (int x = 0; x < width; ++x) out[x] = PackedIndex(row, x, 1);
        break;
    }
}

TIndexedPicture IndicesOf(const TBitmap& bitmap) {
    TIndexedPicture picture = BlankPicture(bitmap);
    const int bits = BitsPerPixel(bitmap.PixelFormat());
    picture.Palette = bitmap.Palette();
    picture.Palette.resize(std::size_t(1) << bits, 0);
    std::uint8_t* out = picture.Indices.data();
    for (int y = 0; y < picture.Height; ++y, out += picture.Width) UnpackRow(bitmap.ScanLine(y), picture.Width, bits, out);
    return picture;
}

TIndexedPicture ReduceColours(const TBitmap& bitmap, int maxColours) {
    maxColours = std::clamp(maxColours, 2, 256);
    if (std::optional<TIndexedPicture> exact = ExactPicture(bitmap, maxColours)) return std::move(*exact);
    return DitheredPicture(bitmap, MedianCutPalette(bitmap, maxColours));
}

std::array<std::uint64_t, 256> CountUses(const TBitmap& bitmap) {
    // Whole bytes are counted as bytes (a run at a time) and split into their
    // pixels once at the end; a last, partly used byte is counted by pixel.
    const int bits = BitsPerPixel(bitmap.PixelFormat()), perByte = 8 / bits, width = bitmap.Width();
    const std::size_t wholeBytes = std::size_t(width / perByte);
    std::array<std::uint64_t, 256> byteUses{}, uses{};
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        const std::array<std::uint64_t, 256> counted = CountUses({row, wholeBytes});
        for (int v = 0; v < 256; ++v) byteUses[v] += counted[v];
        for (int x = int(wholeBytes) * perByte; x < width; ++x) ++uses[PackedIndex(row, x, bits)];
    }
    for (int v = 0; v < 256; ++v) {
        if (!byteUses[v]) continue;
        const std::uint8_t byte = std::uint8_t(v);
        for (int x = 0; x < perByte; ++x) uses[PackedIndex(&byte, x, bits)] += byteUses[v];
    }
    return uses;
}

TColourOrder OrderColours(std::span<const TColor> palette, const std::array<std::uint64_t, 256>& uses) {
    // One group per distinct colour in use, named by its first palette index.
    struct TGroup {
        TColor colour;
        std::uint64_t uses;
        int first;
    };
    std::vector<TGroup> groups;
    std::array<int, 256> groupOf{};
    for (int i = 0; i < int(palette.size()) && i < 256; ++i) {
        if (!uses[i]) continue;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const TGroup& t) { return t.colour == palette[i]; });
        if (g == groups.end()) g = groups.insert(groups.end(), {palette[i], 0, i});
        g->uses += uses[i];
        groupOf[i] = int(g - groups.begin());
    }
    std::vector<int> rank(groups.size());
    std::iota(rank.begin(), rank.end(), 0);
    std::stable_sort(rank.begin(), rank.end(), [&](int a, int b) { return groups[a].uses > groups[b].uses; });
    std::vector<int> slotOfGroup(groups.size());
    TColourOrder order;
    for (int g : rank) {
        slotOfGroup[g] = int(order.Palette.size());
        order.Palette.push_back(groups[g].colour);
    }
    for (int i = 0; i < 256; ++i) {
        if (uses[i]) order.Remap[i] = std::uint8_t(slotOfGroup[groupOf[i]]);
        order.Moved |= uses[i] && order.Remap[i] != i;
    }
    return order;
}

void OptimiseColourMap(TIndexedPicture& picture) {
    TColourOrder order = OrderColours(picture.Palette, CountUses(picture.Indices));
    picture.Palette = std::move(order.Palette);
    if (order.Moved)  // a palette already in this order keeps its indices
        for (std::uint8_t& i : picture.Indices) i = order.Remap[i];
}

}  // namespace pv
