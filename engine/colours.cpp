// Colour strings and values, and the fixed palette of random colours.
#include <array>
#include <string_view>

#include "engine/plotvane.h"

namespace pv {
namespace {

// The 216 colours of components 00, 33, 66, 99, cc, ff without the five greys,
// in the order the random colours take them.
constexpr std::array<std::u16string_view, RandomPaletteSize> kRandomPalette = {
    u"990033", u"ff3366", u"cc0033", u"ff0033", u"ff9999", u"cc3366", u"ffccff", u"cc6699",
    u"993366", u"660033", u"cc3399", u"ff99cc", u"ff66cc", u"ff99ff", u"ff6699", u"cc0066",
    u"ff0066", u"ff3399", u"ff0099", u"ff33cc", u"ff00cc", u"ff66ff", u"ff33ff", u"ff00ff",
    u"cc0099", u"990066", u"cc66cc", u"cc33cc", u"cc99ff", u"cc66ff", u"cc33ff", u"993399",
    u"cc00cc", u"cc00ff", u"9900cc", u"990099", u"cc99cc", u"996699", u"663366", u"660099",
    u"9933cc", u"660066", u"9900ff", u"9933ff", u"9966cc", u"330033", u"663399", u"6633cc",
    u"6600cc", u"9966ff", u"330066", u"6600ff", u"6633ff", u"ccccff", u"9999ff", u"9999cc",
    u"6666cc", u"6666ff", u"666699", u"333366", u"333399", u"330099", u"3300cc", u"3300ff",
    u"3333ff", u"3333cc", u"0066ff", u"0033ff", u"3366ff", u"3366cc", u"000066", u"000033",
    u"0000ff", u"000099", u"0033cc", u"0000cc", u"336699", u"0066cc", u"99ccff", u"6699ff",
    u"003366", u"6699cc", u"006699", u"3399cc", u"0099cc", u"66ccff", u"3399ff", u"003399",
    u"0099ff", u"33ccff", u"00ccff", u"99ffff", u"66ffff", u"33ffff", u"00ffff", u"00cccc",
    u"009999", u"669999", u"99cccc", u"ccffff", u"33cccc", u"66cccc", u"339999", u"336666",
    u"006666", u"003333", u"00ffcc", u"33ffcc", u"33cc99", u"00cc99", u"66ffcc", u"99ffcc",
    u"00ff99", u"339966", u"006633", u"336633", u"669966", u"66cc66", u"99ff99", u"66ff66",
    u"339933", u"99cc99", u"66ff99", u"33ff99", u"33cc66", u"00cc66", u"66cc99", u"009966",
    u"009933", u"33ff66", u"00ff66", u"ccffcc", u"ccff99", u"99ff66", u"99ff33", u"00ff33",
    u"33ff33", u"00cc33", u"33cc33", u"66ff33", u"00ff00", u"66cc33", u"006600", u"003300",
    u"009900", u"33ff00", u"66ff00", u"99ff00", u"66cc00", u"00cc00", u"33cc00", u"339900",
    u"99cc66", u"669933", u"99cc33", u"336600", u"669900", u"99cc00", u"ccff66", u"ccff33",
    u"ccff00", u"999900", u"cccc00", u"cccc33", u"333300", u"666600", u"999933", u"cccc66",
    u"666633", u"999966", u"cccc99", u"ffffcc", u"ffff99", u"ffff66", u"ffff33", u"ffff00",
    u"ffcc00", u"ffcc66", u"ffcc33", u"cc9933", u"996600", u"cc9900", u"ff9900", u"cc6600",
    u"993300", u"cc6633", u"663300", u"ff9966", u"ff6633", u"ff9933", u"ff6600", u"cc3300",
    u"996633", u"330000", u"663333", u"996666", u"cc9999", u"993333", u"cc6666", u"ffcccc",
    u"ff3333", u"cc3333", u"ff6666", u"660000", u"990000", u"cc0000", u"ff0000", u"ff3300",
    u"cc9966", u"ffcc99", u"cccccc"};

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Characters [from, from + 2) of s, shortened at its end.
std::u16string_view Piece(std::u16string_view s, std::size_t from) {
    return from < s.size() ? s.substr(from, 2) : std::u16string_view();
}

}  // namespace

std::u16string_view RandomPalette(int index) { return kRandomPalette.at(index); }

std::u16string GetColour(TColor colour) {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string out;
    for (int shift : {0, 8, 16}) {  // red, green, blue
        unsigned byte = (colour >> shift) & 0xFF;
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

std::u16string NormaliseColour(std::u16string_view s) {
    if (s.size() > 1 && (s[0] == u'#' || s[0] == u'$')) s.remove_prefix(1);
    std::u16string out(s);
    for (char16_t& c : out)
        if (c == u'o' || c == u'O') c = u'0';
    return out;
}

// The pieces of red, green and blue are read as one hexadecimal number written
// blue, green, red: a short piece shifts the others, as "12345" shows (blue "5").
TColor SetColour(std::u16string_view colour, TColor oldColour) {
    std::u16string n = NormaliseColour(colour);
    std::u16string_view s = n;
    TColor value = 0;
    for (std::size_t from : {4, 2, 0}) {
        for (char16_t c : Piece(s, from)) {
            int digit = HexDigit(c);
            if (digit < 0) return oldColour;
            value = (value << 4) | TColor(digit);
        }
    }
    return value;
}

void TPlotvane::SetRNDColour(Integer index) {
    if (index >= 0 && index < RandomPaletteSize) FRNDColour = index;
}

// Steps of 49 through the 211 entries skip the index before 0 and so never return
// to 210 by themselves.
void TPlotvane::NextRandomColour() {
    FRNDColour = (FRNDColour + 49) % RandomPaletteSize - 1;
    if (FRNDColour == -1) FRNDColour = (FRNDColour + 49) % RandomPaletteSize - 1;
}

}  // namespace pv
