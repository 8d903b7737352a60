// The output members: pictures as byte arrays, files, Base64 text and bitmap
// handles, and the rendering without output. The picture encoders come later;
// until then every output member fails with "Not implemented." after the checks
// it makes before anything is rendered.
#include "automation/draw.h"
#include "platform/errors.h"

namespace pv {

Variant Tdraw::ImageBytes(TOutputKind kind, TxImageFormat format) { throw ENotImplemented(); }

void Tdraw::SaveImage(TOutputKind kind, TxImageFormat format, const BSTR& FileName) {
    throw ENotImplemented();
}

BMPHandleResult Tdraw::BMPHandle(TxGraphType GraphType) {
    GraphTypeOf(GraphType);
    throw ENotImplemented();
}

void Tdraw::DummyGraph(TxGraphType GraphType) {
    GraphTypeOf(GraphType);
    throw ENotImplemented();
}

BSTR Tdraw::Base64Out(TxGraphType GraphType, TxImageFormat FileFormat) {
    GraphTypeOf(GraphType);
    throw ENotImplemented();
}

}  // namespace pv
