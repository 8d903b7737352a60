// Inside the text layer: the steps that turn one line of code points into runs
// (bidirectional levels, scripts, faces) and runs into glyphs (HarfBuzz). Not for
// use outside platform/text.
#pragma once

#include <hb.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace pv::text::detail {

// Characters laid out as they always were, one nominal glyph each at its hinted
// advance from left to right: Latin, Greek, Cyrillic, common punctuation and the
// controls, without marks, format characters or right-to-left types.
bool IsSimple(char32_t cp);
// C0 and C1 controls keep the requested face (and its missing-glyph box).
bool IsControl(char32_t cp);
// Marks and invisible format characters belong with the character before them.
bool JoinsPrevious(char32_t cp);
// Invisible format characters: shaping hides them, so any face serves.
bool IsIgnorable(char32_t cp);

// Embedding levels by the bidirectional algorithm; the paragraph direction comes
// from the first strong character (left to right without one).
std::vector<unsigned char> BidiLevels(std::u32string_view text);

// Script of each character; Common and Inherited ones take the script of the
// text before them (at the start, of the first text after them).
std::vector<hb_script_t> Scripts(std::u32string_view text);

// Characters [begin, end) of one level, script and face (an index the caller gave).
struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
    unsigned char level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    int face = 0;
};

// The runs of a line in display order, left to right (rule L2 over whole runs).
std::vector<Run> VisualRuns(const std::vector<unsigned char>& levels, const std::vector<hb_script_t>& scripts,
                            const std::vector<int>& faces);

// A run takes the old way (nominal glyphs, left to right) when it is left to
// right and every character is simple.
bool IsSimpleRun(std::u32string_view text, const Run& run);

// One glyph of a shaped run, in 26.6 pixels; y grows upward as in HarfBuzz.
struct ShapedGlyph {
    unsigned index = 0;
    int advance = 0;
    int nominalAdvance = 0;  // the glyph's own advance before positioning changed it
    int xOffset = 0;
    int yOffset = 0;
};

// Shapes text[run.begin, run.end) with the whole line as context. The glyphs come
// in display order. Latin, Greek, Cyrillic and Common runs are shaped without
// kerning or ligatures, as they are drawn elsewhere.
std::vector<ShapedGlyph> Shape(hb_font_t* font, hb_buffer_t* buffer, std::u32string_view text, const Run& run);

}  // namespace pv::text::detail
