// Family names to font bytes through GDI: the system's font mapper picks the
// face for a name and style (under Wine "Arial" is Liberation Sans) and
// GetFontData hands over the whole font file, which FreeType opens from memory.
// So the same rasteriser draws the same face as on Linux.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/text/fontstore.h"
#include "platform/text/utf.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>

namespace pv::text::detail {
namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct FontDeleter {
    void operator()(HFONT font) const { ::DeleteObject(font); }
};

using Dc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = FromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

Font CreateFace(const std::wstring& name, bool bold, bool italic) {
    LOGFONTW request{};
    request.lfHeight = -64;
    request.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    request.lfItalic = italic;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    name.copy(request.lfFaceName, LF_FACESIZE - 1);
    return Font(CreateFontIndirectW(&request));
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names) {
    // Outline faces only, and not the vertical "@" forms of the CJK faces.
    if ((type & TRUETYPE_FONTTYPE) && font->lfFaceName[0] != L'@')
        reinterpret_cast<std::set<std::wstring>*>(names)->insert(font->lfFaceName);
    return 1;
}

// Every installed family, in name order so the choice does not depend on the
// order the system lists them in.
std::set<std::wstring> Families(HDC dc) {
    std::set<std::wstring> names;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(&names), 0);
    return names;
}

bool HasGlyph(HDC dc, const std::wstring& family, char32_t cp) {
    const Font font = CreateFace(family, false, false);
    if (!font) return false;
    const HGDIOBJ previous = SelectObject(dc, font.get());
    const wchar_t ch = static_cast<wchar_t>(cp);
    WORD glyph = 0xFFFF;
    const bool has = GetGlyphIndicesW(dc, &ch, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
    SelectObject(dc, previous);
    return has;
}

}  // namespace

FaceMatch MatchFace(const std::string& family, bool bold, bool italic) {
    // The sans face stands behind an empty name, as the default face does on Linux.
    const std::wstring name = family.empty() || family == "sans-serif" ? L"Arial" : Wide(family);
    FaceMatch out;
    const Dc dc(CreateCompatibleDC(nullptr));
    const Font font = CreateFace(name, bold, italic);
    if (!dc || !font) return out;
    const HGDIOBJ previous = SelectObject(dc.get(), font.get());
    // A face of a collection (.ttc) comes as the whole collection, in which the
    // store finds it by name; GDI does not tell its index.
    constexpr DWORD kCollection = 0x66637474;  // 'ttcf' in the byte order GetFontData takes
    const bool collection = GetFontData(dc.get(), kCollection, 0, nullptr, 0) != GDI_ERROR;
    const DWORD table = collection ? kCollection : 0;
    const DWORD size = GetFontData(dc.get(), table, 0, nullptr, 0);
    wchar_t chosen[LF_FACESIZE] = {};
    const int chosenLength = GetTextFaceW(dc.get(), LF_FACESIZE, chosen);
    if (size != GDI_ERROR && size > 0 && chosenLength > 0) {
        auto bytes = std::make_shared<std::vector<unsigned char>>(size);
        if (GetFontData(dc.get(), table, 0, bytes->data(), size) == size) {
            out.index = collection ? -1 : 0;
            out.family = ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chosen)));
            // The store keeps a face per key: the face's name and the style GDI chose.
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc.get(), &metrics);
            out.file = "gdi:" + out.family + ":" + std::to_string(metrics.tmWeight) + ":" +
                       std::to_string(int(metrics.tmItalic != 0));
            out.data = std::move(bytes);
        }
    }
    SelectObject(dc.get(), previous);
    return out;
}

// GDI tells glyphs of the basic plane only; other characters find no stand-in here.
FaceMatch MatchCovering(const std::string& family, bool bold, bool italic, char32_t cp) {
    const Dc dc(CreateCompatibleDC(nullptr));
    if (!dc || cp > 0xFFFF) return {};
    for (const std::wstring& name : Families(dc.get()))
        if (HasGlyph(dc.get(), name, cp)) {
            const std::u16string utf16(name.begin(), name.end());
            return MatchFace(ToUtf8(utf16), bold, italic);
        }
    return {};
}

}  // namespace pv::text::detail
