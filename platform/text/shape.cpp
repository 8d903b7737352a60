// Shaping one run with HarfBuzz: joining and contextual forms, marks and the
// ligatures a script needs.
#include <array>

#include "platform/text/layout.h"

namespace pv::text::detail {
namespace {

// Scripts that are drawn elsewhere one glyph a character: shaping them only
// places marks, and must not kern or join letters.
bool KeepsLettersApart(hb_script_t script) {
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_COMMON;
}

constexpr std::array<hb_feature_t, 4> kApart{{
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
}};

}  // namespace

std::vector<ShapedGlyph> Shape(hb_font_t* font, hb_buffer_t* buffer, std::u32string_view text, const Run& run) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                             static_cast<unsigned>(run.begin), static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    // No language: the script's default, whatever the process locale says.
    const bool apart = KeepsLettersApart(run.script);
    hb_shape(font, buffer, apart ? kApart.data() : nullptr, apart ? static_cast<unsigned>(kApart.size()) : 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    std::vector<ShapedGlyph> glyphs(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs[i] = {infos[i].codepoint, positions[i].x_advance,
                     static_cast<int>(hb_font_get_glyph_h_advance(font, infos[i].codepoint)), positions[i].x_offset,
                     positions[i].y_offset};
    return glyphs;
}

}  // namespace pv::text::detail
