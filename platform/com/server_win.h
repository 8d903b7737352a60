// The in-process server on Windows: one creatable class served to the system's
// component runtime. Our objects speak the IDispatch of dispatch.h; the bridge
// here speaks the system's, with its VARIANT, BSTR and SAFEARRAY, and counts
// live objects and factory locks for DllCanUnloadNow. Asked for any of its dual
// interfaces, it hands out the one typed table (typed_table.h) that serves them all. Registration writes the
// class's entries below HKEY_CLASSES_ROOT and registers the type library that is
// the library's type-library resource 1.
#pragma once

#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/typed_table.h"

namespace pv::server {

struct TServerClass {
    GUID Clsid;
    GUID LibId;
    // The dual interfaces the one typed table serves, each deriving from the one
    // before it (its table starts with theirs); the last is the class's default,
    // the one GetTypeInfo describes.
    std::span<const GUID> Interfaces;
    std::u16string_view ProgID;
    std::u16string_view Description;
    unsigned short MajorVersion = 0;
    unsigned short MinorVersion = 0;
    ComPtr<IDispatch> (*Create)() = nullptr;  // a new object with one reference
    std::span<const TypedSlotFn> Slots;         // the last interface's accessors, in table order
};

// The work of the four exports for the one class the library serves.
// GetClassObject: CLASS_E_CLASSNOTAVAILABLE (and a null *object) for another class.
HRESULT GetClassObject(const TServerClass& cls, const GUID& clsid, const GUID& iid, void** object);
// S_OK when no object is alive and no factory lock is held, else S_FALSE.
HRESULT CanUnloadNow();
// Both give E_FAIL when a step fails, with an error-information record saying which.
HRESULT RegisterServer(const TServerClass& cls);
HRESULT UnregisterServer(const TServerClass& cls);

}  // namespace pv::server
