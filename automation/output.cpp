// The output members: pictures as byte arrays, files, Base64 text and bitmap
// handles, the rendering without output, and SVG as text and as files.
//
// Every member renders anew and encodes the whole picture in memory before
// anything is handed over: a failing encoder leaves no result and no file
// behind, and a file is only ever replaced by a complete picture. The rendered
// bitmap is taken from the engine rather than copied (ReleaseGraph) and moved
// on into the PNG writer: an output then holds one bitmap, not three.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/draw.h"
#include "codecs/mzPNGImage.h"
#include "platform/encoders/base64.h"
#include "platform/encoders/file.h"
#include "platform/encoders/gif.h"
#include "platform/encoders/jpeg.h"
#include "platform/errors.h"
#include "platform/text/utf.h"

namespace pv {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool IsImageFormat(TxImageFormat format) { return format >= ifPNG && format <= ifJPG; }

// A fresh picture of the graph type; the bitmap is the caller's, for this call only.
std::unique_ptr<TBitmap> Render(TPlotvane& graph, TGraphType type) { return graph.ReleaseGraph(type); }

Bytes EncodePng(TBitmap&& bitmap, const TPlotvane& graph, Integer dpi) {
    TmzPNGImage png;
    png.Assign(std::move(bitmap));
    if (graph.FTransparent) png.SetTransparency(graph.FTransColour, true);
    if (dpi != 0) {
        png.SetXDPI(dpi);
        png.SetYDPI(dpi);
    }
    Bytes stream;
    png.SaveToStream(stream);
    return stream;
}

// The file of one format, with the settings every member of that format uses.
// The bitmap is used up: the PNG writer takes it over.
Bytes EncodeImage(const Tdraw& draw, TBitmap&& bitmap, TxImageFormat format) {
    const TPlotvane& graph = *draw.Graph;
    switch (format) {
    case ifPNG: return EncodePng(std::move(bitmap), graph, draw.FDPI);
    case ifGIF: return EncodeGif(bitmap, graph.FTransparent, graph.FTransColour);
    case ifBMP: return EncodeBmp(bitmap);
    // Only the low byte reaches the library, which holds it to 1..100 itself.
    case ifJPG: return EncodeJpeg(bitmap, std::uint8_t(draw.FJpegQuality));
    }
    throw EInvalidGraphic("Invalid image format.");
}

// A byte array with bounds 1 to the number of bytes.
Variant StreamToByteArray(Bytes stream) { return Variant(SafeArray{1, std::move(stream)}); }

}  // namespace

Variant Tdraw::ImageBytes(TOutputKind kind, TxImageFormat format) {
    const std::unique_ptr<TBitmap> bitmap = Render(*Graph, GraphTypeOf(kind));
    return StreamToByteArray(EncodeImage(*this, std::move(*bitmap), format));
}

void Tdraw::SaveImage(TOutputKind kind, TxImageFormat format, const BSTR& FileName) {
    const std::unique_ptr<TBitmap> bitmap = Render(*Graph, GraphTypeOf(kind));
    WriteFileAtomically(FileName, EncodeImage(*this, std::move(*bitmap), format));
}

BMPHandleResult Tdraw::BMPHandle(TxGraphType GraphType) {
    const std::unique_ptr<TBitmap> bitmap = Render(*Graph, GraphTypeOf(GraphType));
    return BMPHandleResult(bitmap->ReleaseHandle());
}

void Tdraw::DummyGraph(TxGraphType GraphType) { Render(*Graph, GraphTypeOf(GraphType)); }

// An unknown FileFormat still renders (and fails as any rendering fails) but
// gives the empty text.
BSTR Tdraw::Base64Out(TxGraphType GraphType, TxImageFormat FileFormat) {
    const std::unique_ptr<TBitmap> bitmap = Render(*Graph, GraphTypeOf(GraphType));
    if (!IsImageFormat(FileFormat)) return {};
    const std::string text = EncodeBase64(EncodeImage(*this, std::move(*bitmap), FileFormat));
    return BSTR(text.begin(), text.end());
}

BSTR Tdraw::SVGText(TOutputKind kind) { return Graph->SVG(GraphTypeOf(kind)); }

// UTF-8 without a byte-order mark, the encoding an SVG file is read in by default.
void Tdraw::SaveSVG(TOutputKind kind, const BSTR& FileName) {
    const std::string text = ToUtf8(SVGText(kind));
    WriteFileAtomically(FileName, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace pv
