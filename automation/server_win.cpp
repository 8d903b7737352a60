// The in-process server's four exports, for the coclass Draw.
#include <bit>

#include "automation/draw.h"
#include "platform/com/server_win.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>
#include <objbase.h>

namespace {

pv::ComPtr<pv::IDispatch> NewDraw() { return pv::Tdraw::Create(); }

// IDraw2 derives from IDraw: one table serves both.
constexpr pv::GUID kInterfaces[] = {pv::IID_IDraw, pv::IID_IDraw2};

const pv::server::TServerClass kDraw{pv::CLSID_Draw, pv::LIBID_Plotvane, kInterfaces, pv::kProgID,
                                     pv::kDrawHelpString, 3, 1, &NewDraw, pv::Draw2TypedSlots()};

pv::GUID Ours(const GUID& g) { return std::bit_cast<pv::GUID>(g); }

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    return pv::server::GetClassObject(kDraw, Ours(clsid), Ours(iid), object);
}

STDAPI DllCanUnloadNow() { return pv::server::CanUnloadNow(); }

STDAPI DllRegisterServer() { return pv::server::RegisterServer(kDraw); }

STDAPI DllUnregisterServer() { return pv::server::UnregisterServer(kDraw); }
