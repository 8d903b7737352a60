// Family names to font bytes through GDI: the system's font mapper picks the
// face for a name and style (under Wine "Arial" is Liberation Sans) and
// GetFontData hands over the whole font file, which FreeType opens from memory.
// So the same rasteriser draws the same face as on Linux.
#include <memory>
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

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = FromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

FaceMatch MatchFace(const std::string& family, bool bold, bool italic) {
    LOGFONTW request{};
    request.lfHeight = -64;
    request.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    request.lfItalic = italic;
    request.lfCharSet = DEFAULT_CHARSET;
    request.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    // The sans face stands behind an empty name, as the default face does on Linux.
    const std::wstring name = family.empty() || family == "sans-serif" ? L"Arial" : Wide(family);
    name.copy(request.lfFaceName, LF_FACESIZE - 1);

    FaceMatch out;
    const std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter> dc(CreateCompatibleDC(nullptr));
    const std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter> font(CreateFontIndirectW(&request));
    if (!dc || !font) return out;
    const HGDIOBJ previous = SelectObject(dc.get(), font.get());
    const DWORD size = GetFontData(dc.get(), 0, 0, nullptr, 0);
    wchar_t chosen[LF_FACESIZE] = {};
    const int chosenLength = GetTextFaceW(dc.get(), LF_FACESIZE, chosen);
    if (size != GDI_ERROR && size > 0 && chosenLength > 0) {
        auto bytes = std::make_shared<std::vector<unsigned char>>(size);
        if (GetFontData(dc.get(), 0, 0, bytes->data(), size) == size) {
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

}  // namespace pv::text::detail
