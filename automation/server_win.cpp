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

namespace __gnu_cxx {
// libstdc++'s release of what it keeps for the life of a process (its
// emergency pool for exceptions), which nothing else frees.
void __freeres() noexcept;
}  // namespace __gnu_cxx

// libstdc++ is linked into this DLL, so each load makes a new 73 kB pool: freed
// when FreeLibrary unloads the DLL, or a host that loads and frees it grows each
// time (at the process's end, with `reserved` set, everything goes anyway).
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
    return pv::server::GetClassObject(kDraw, Ours(clsid), Ours(iid), object);
}

STDAPI DllCanUnloadNow() { return pv::server::CanUnloadNow(); }

STDAPI DllRegisterServer() { return pv::server::RegisterServer(kDraw); }

STDAPI DllUnregisterServer() { return pv::server::UnregisterServer(kDraw); }
