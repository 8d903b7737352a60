// Windows side of bitmap handles: a handle is a real GDI bitmap (a DIB section
// holding the picture's pixels and palette), owned by the caller, who frees it
// with the system's DeleteObject.
#include <cstring>

#include "platform/errors.h"
#include "platform/surface/surface.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>

namespace pv {
namespace {

// BITMAPINFO with room for a 256-entry colour table.
struct TBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// DIB rows are padded to four bytes.
int DibStride(int rowBytes) { return (rowBytes + 3) & ~3; }

}  // namespace

HBITMAP TBitmap::ReleaseHandle() {
    TBitmapInfo info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width_;
    info.header.biHeight = -height_;  // top-down rows, as the bitmap keeps them
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(BitsPerPixel(format_));
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = DWORD(palette_.size());
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const TColor c = palette_[i];
        info.colours[i] = RGBQUAD{BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    }
    void* bits = nullptr;
    const ::HBITMAP handle =
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!handle) throw EOutOfResources("Not enough memory for a bitmap handle.");
    const int stride = DibStride(RowBytes());
    for (int y = 0; y < height_; ++y)
        std::memcpy(static_cast<std::uint8_t*>(bits) + std::size_t(y) * stride, ScanLine(y), std::size_t(RowBytes()));
    GdiFlush();
    const TBitmap emptied(std::move(*this));  // leaves this bitmap empty
    return HBITMAP(handle);
}

bool DeleteObject(HBITMAP handle) { return ::DeleteObject(reinterpret_cast<HGDIOBJ>(handle)) != 0; }

bool GetHandleInfo(HBITMAP handle, THandleInfo& info) {
    DIBSECTION dib{};
    if (GetObjectW(reinterpret_cast<HGDIOBJ>(handle), sizeof dib, &dib) != sizeof dib) return false;
    info = {int(dib.dsBm.bmWidth), int(dib.dsBm.bmHeight), int(dib.dsBm.bmBitsPixel)};
    return true;
}

TBitmap BitmapFromHandle(HBITMAP handle) {
    DIBSECTION dib{};
    const auto object = reinterpret_cast<HGDIOBJ>(handle);
    if (GetObjectW(object, sizeof dib, &dib) != sizeof dib) throw EInvalidGraphic("Invalid bitmap handle.");
    TBitmap bitmap;
    switch (dib.dsBm.bmBitsPixel) {
    case 1: bitmap.SetPixelFormat(TPixelFormat::pf1bit); break;
    case 4: bitmap.SetPixelFormat(TPixelFormat::pf4bit); break;
    case 8: bitmap.SetPixelFormat(TPixelFormat::pf8bit); break;
    case 24: break;
    default: throw EInvalidGraphic("Invalid bitmap handle.");
    }
    if (dib.dsBm.bmBitsPixel <= 8) {
        RGBQUAD colours[256];
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ previous = SelectObject(dc, object);
        const UINT count = GetDIBColorTable(dc, 0, 256, colours);
        SelectObject(dc, previous);
        DeleteDC(dc);
        std::vector<TColor> palette;
        for (UINT i = 0; i < count; ++i)
            palette.push_back(TColor(colours[i].rgbRed) | TColor(colours[i].rgbGreen) << 8 |
                              TColor(colours[i].rgbBlue) << 16);
        bitmap.SetPalette(std::move(palette));
    }
    bitmap.SetSize(dib.dsBm.bmWidth, dib.dsBm.bmHeight);
    // A DIB with a positive height keeps its rows bottom-up.
    const bool bottomUp = dib.dsBmih.biHeight > 0;
    const auto* bits = static_cast<const std::uint8_t*>(dib.dsBm.bmBits);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const int row = bottomUp ? bitmap.Height() - 1 - y : y;
        std::memcpy(bitmap.ScanLine(y), bits + std::size_t(row) * dib.dsBm.bmWidthBytes, std::size_t(bitmap.RowBytes()));
    }
    return bitmap;
}

}  // namespace pv
