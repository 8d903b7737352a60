// On this system no runtime owns BSTR and VARIANT: a BSTR is allocated here with
// its 32-bit length in front, and a VARIANT is our own Variant (every VARIANT a
// client passes here comes from NewWireVariant, so it is always a live object).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/com/wire.h"

namespace pv {

struct WireVariant {
    Variant Value;
};

namespace {

std::uint32_t LengthOf(const char16_t* text) {
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(text) - sizeof length, sizeof length);
    return length;
}

}  // namespace

BSTR FromWireText(const char16_t* text) { return text ? BSTR(text, LengthOf(text)) : BSTR(); }

HRESULT ToWireText(const BSTR& text, WireText* out) {
    const std::uint32_t length = std::uint32_t(text.size());
    char* block = static_cast<char*>(std::malloc(sizeof length + (text.size() + 1) * sizeof(char16_t)));
    *out = nullptr;
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, &length, sizeof length);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof length);
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = 0;
    *out = units;
    return S_OK;
}

void FreeWireText(WireText text) {
    if (text) std::free(reinterpret_cast<char*>(text) - sizeof(std::uint32_t));
}

void InitWireVariant(WireVariant* out) { out->Value = Variant(); }

HRESULT ToWireVariant(const Variant& value, WireVariant* out) {
    out->Value = value;
    return S_OK;
}

WireVariant* NewWireVariant() { return new WireVariant(); }

void DeleteWireVariant(WireVariant* value) { delete value; }

Variant FromWireVariant(const WireVariant& value) { return value.Value; }

}  // namespace pv
