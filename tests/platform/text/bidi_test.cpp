// Bidirectional levels of text that goes deeper than the algorithm's 125 levels,
// or holds paragraph separators: every level must be what the same text gives
// without the controls the algorithm ignores, or paragraph by paragraph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/layout.h"
#include "platform/text/text.h"
#include "tests/platform/text/ink.h"

namespace pv::text::detail {
namespace {

constexpr char32_t LRE = 0x202A, RLE = 0x202B, PDF = 0x202C, LRO = 0x202D, RLO = 0x202E;
constexpr char32_t LRI = 0x2066, RLI = 0x2067, FSI = 0x2068, PDI = 0x2069, PS = 0x2029;

// 62 LREs reach level 124, the deepest even one; an RLE after them reaches 125,
// the deepest of all, where every further opener overflows.
std::u32string Even() { return std::u32string(62, LRE); }
std::u32string Deepest() { return Even() + std::u32string{RLE}; }

std::vector<unsigned char> Tail(const std::u32string& text, std::size_t count) {
    const std::vector<unsigned char> all = BidiLevels(text);
    return {all.end() - std::ptrdiff_t(count), all.end()};
}

// Bodies after the excess controls: the fuzz finding's own, and text whose
// levels depend on its neighbours (numbers, brackets, both directions).
const std::u32string kBodies[] = {U"!a\u00AD!\u2067\u2069", U"a \u05D0(1)\u0627 2", U"\u05D0!\u2068b\u2069c"};

TEST(BidiDepth, ControlsBeyondTheDeepestLevelChangeNoLevel) {
    // Excess openers of every kind, in several orders, some closed, some not,
    // and closers that match nothing; none closes a level below the deepest.
    const std::u32string excess[] = {
        {LRE},
        {RLI, PDI},
        {LRE, RLI, PDI},
        {LRE, RLE, LRO, RLO, LRI, RLI, FSI},
        {FSI, LRI, RLO, LRE, PDF, PDI, PDF},
        {LRE, LRE, RLI, PDI, PDF},
        {LRO, RLI, RLI, PDI, PDF, PDF, PDF},
        std::u32string(5000, LRE),
        std::u32string(300, LRI) + std::u32string(300, PDI),
        {PDI, LRE, PDF, PDI},
    };
    for (const std::u32string& body : kBodies) {
        const std::vector<unsigned char> expected = Tail(Deepest() + body, body.size());
        for (const std::u32string& extra : excess)
            EXPECT_EQ(Tail(Deepest() + extra + body, body.size()), expected)
                << extra.size() << " excess controls before body " << &body - kBodies;
    }
}

TEST(BidiDepth, AnIsolateBehindExcessEmbeddingsKeepsTheLevelsAfterIt) {
    // The overflowed RLI's PDI must not close the valid embeddings before it.
    const std::u32string text = Even() + std::u32string(1, LRE) + std::u32string{RLI, PDI} + U"a";
    EXPECT_EQ(BidiLevels(text).back(), 124);
    // The finding: excess LREs, then an isolate at the end of the line.
    for (int count : {124, 125, 5536}) {
        const std::u32string finding = std::u32string(std::size_t(count), LRE) + U"!a\u00AD!\u2067\u2069";
        const std::vector<unsigned char> levels = BidiLevels(finding);
        EXPECT_EQ(levels[std::size_t(count) + 1], 124) << count;
        for (unsigned char level : levels) EXPECT_LE(level, 126);
    }
}

TEST(BidiDepth, ValidIsolatesAndFirstStrongIsolatesStayAsTheyWere) {
    // At the deepest odd level an RLI still opens, and an FSI resolves by its
    // own first strong character even with excess isolates inside it.
    const std::u32string rtl = Even() + std::u32string{RLI} + U"\u05D0" + std::u32string{PDI};
    EXPECT_EQ(Tail(rtl, 2)[0], 125);
    const std::u32string inner = std::u32string(70, RLI) + U"\u05D0" + std::u32string(70, PDI);
    const std::u32string fsi = std::u32string(61, LRE) + std::u32string{FSI} + inner + U"b" + std::u32string{PDI};
    const std::u32string lri = std::u32string(61, LRE) + std::u32string{LRI} + inner + U"b" + std::u32string{PDI};
    EXPECT_EQ(BidiLevels(fsi), BidiLevels(lri));
}

std::u32string Joined(const std::u32string& a, const std::u32string& b) { return a + std::u32string{PS} + b; }

TEST(BidiParagraphs, EachParagraphHasItsOwnLevelsAndDirection) {
    const std::u32string parts[] = {U"", U"a", U"\u05D0 b", std::u32string{LRI} + U"(" + std::u32string{PDI, RLI},
                                    std::u32string{RLE} + U"a", std::u32string{FSI, 0x627, PDI} + U"1"};
    for (const std::u32string& first : parts)
        for (const std::u32string& second : parts) {
            const std::vector<unsigned char> a = BidiLevels(first), b = BidiLevels(second);
            std::vector<unsigned char> expected(a);
            // The separator takes its paragraph's level: right to left when the
            // first strong character is.
            const bool rtl = first.find_first_of(U"\u05D0") != std::u32string::npos;
            expected.push_back(rtl ? 1 : 0);
            expected.insert(expected.end(), b.begin(), b.end());
            EXPECT_EQ(BidiLevels(Joined(first, second)), expected)
                << &first - parts << " then " << &second - parts;
        }
}

TEST(BidiDepth, DeepTextDrawsWithinItsBounds) {
    // Drawn twice in one process: whether the library's fault showed depended on
    // what the stack held from the call before.
    FontSpec font;
    font.name = u"Arial";
    font.emPixels = 12;
    for (int count : {124, 125, 5536}) {
        std::u16string text(std::size_t(count), u'\u202A');
        text += u"!a\u00AD!\u2067\u2069";
        const Pixels pixels = PixelsOf(Render(font, text, 0, 0, 0));
        EXPECT_FALSE(pixels.empty()) << count;
    }
}

}  // namespace
}  // namespace pv::text::detail
