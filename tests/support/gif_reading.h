// GIF files read back with giflib's decoder.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/surface/surface.h"

namespace pv::test {

// Fields are meaningful only when error is empty. indices and the control fields come from the
// first frame alone. Colour indexes them by screen width and looks them up in the global table,
// and at() throws when out of range.
struct TGifRead {
    std::string error;
    std::string version;  // "GIF87a" or "GIF89a"
    int width = 0, height = 0, images = 0;
    std::vector<TColor> colourTable;  // the global one
    bool localTable = false;
    std::vector<std::uint8_t> indices;
    bool hasControl = false;  // a graphic-control extension before the frame
    int transparentIndex = -1;

    TColor Colour(int x, int y) const { return colourTable.at(indices.at(std::size_t(y) * std::size_t(width) + std::size_t(x))); }
};

inline TGifRead DecodeWithGiflib(const std::vector<std::uint8_t>& bytes) {
    struct Source {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at = 0;
    } source{&bytes};
    // Hands giflib at most n bytes, fewer at the end of the vector and none past it. at grows only
    // by what was copied, so the subtraction never underflows.
    auto read = [](GifFileType* gif, GifByteType* out, int n) -> int {
        auto* s = static_cast<Source*>(gif->UserData);
        const std::size_t count = std::min(std::size_t(n), s->bytes->size() - s->at);
        std::memcpy(out, s->bytes->data() + s->at, count);
        s->at += count;
        return int(count);
    };
    TGifRead result;
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    if (!gif) {
        result.error = GifErrorString(error);
        return result;
    }
    // Reads every frame into SavedImages. On failure the message comes from gif->Error, and the
    // handle is still closed.
    if (DGifSlurp(gif) != GIF_OK) {
        result.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return result;
    }
    // The first six bytes hold signature and version, already read by the successful open.
    result.version.assign(bytes.begin(), bytes.begin() + 6);
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    result.images = gif->ImageCount;
    if (gif->SColorMap)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType c = gif->SColorMap->Colors[i];
            result.colourTable.push_back(RGB(c.Red, c.Green, c.Blue));
        }
    if (gif->ImageCount > 0) {
        const SavedImage& frame = gif->SavedImages[0];
        result.localTable = frame.ImageDesc.ColorMap != nullptr;
        // One index per pixel of the frame's own rectangle; a 10 x 5 frame gives 50.
        result.indices.assign(frame.RasterBits,
                              frame.RasterBits + std::size_t(frame.ImageDesc.Width) * std::size_t(frame.ImageDesc.Height));
        GraphicsControlBlock control{};
        // Fails when frame 0 has no graphic-control extension. giflib reports no transparency as
        // -1 too.
        result.hasControl = DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK;
        result.transparentIndex = result.hasControl ? control.TransparentColor : -1;
    }
    DGifCloseFile(gif, &error);
    return result;
}

}  // namespace pv::test
