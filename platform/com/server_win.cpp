/*
 * Serves one creatable class to the Windows component runtime. The class factory makes
 * TDispatchBridge objects that wrap one of our IDispatch objects, turning the system's VARIANT,
 * DISPPARAMS and EXCEPINFO into pv types on the way in and results back through wire.h on the way
 * out. Each bridge also hands out a TypedFace whose table, built once by DualTable, routes its
 * seven IUnknown/IDispatch slots back to the bridge and the rest to typed accessors. Two atomic
 * counters, live bridges and factory locks, decide CanUnloadNow. Registration writes
 * HKEY_CLASSES_ROOT keys and the type library, reporting a failing step through an
 * error-information record.
 */
#include "platform/com/server_win.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/com/errorinfo.h"
#include "platform/com/typed_table.h"
#include "platform/com/wire.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>

// The system's side lives outside namespace pv, where HRESULT, IID_IUnknown and
// the like are the system's own.
namespace {

using pv::ComPtr;
using pv::DispParams;
using pv::ExcepInfo;
using pv::Variant;
using pv::server::TServerClass;

// Rises in each bridge's constructor and falls in its destructor. Its address doubles as the
// address inside this library that ModulePath resolves.
std::atomic<long> liveObjects{0};
// Changed only by TClassFactory::LockServer.
std::atomic<long> factoryLocks{0};

::GUID System(const pv::GUID& g) { return std::bit_cast<::GUID>(g); }
// std::bit_cast compiles only when both GUID types have the same size, so the two conversions
// cannot silently truncate.
pv::GUID Ours(const ::GUID& g) { return std::bit_cast<pv::GUID>(g); }

// char16_t and wchar_t are both 16-bit on Windows, so the buffer is reinterpreted, not converted.
// The pointer is valid only while s lives, which for a temporary is the end of the full
// expression.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
// Copies exactly length units, so a BSTR's embedded nulls are kept.
std::u16string Text(const wchar_t* s, std::size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), length);
}

::BSTR SystemText(const pv::BSTR& s) {
    // Reinterprets the WireText that ToWireText produced as the system's BSTR. The EXCEPINFO it is
    // stored in hands it to the caller.
    pv::WireText text = nullptr;
    pv::ToWireText(s, &text);
    return reinterpret_cast<::BSTR>(text);
}

// ---- VARIANT to Variant and back

// An argument as our dispatch takes it. References are followed; types we do not
// model (currency, dates, decimals, objects with a default value) arrive as reals.
HRESULT FromSystem(const VARIANT& given, Variant& out) {
    // VariantCopyInd follows VT_BYREF, so the switch below sees the value itself. The copy is ours
    // and is cleared before returning.
    VARIANT direct;
    VariantInit(&direct);
    if (FAILED(VariantCopyInd(&direct, const_cast<VARIANT*>(&given)))) return DISP_E_TYPEMISMATCH;
    HRESULT hr = S_OK;
    switch (V_VT(&direct)) {
    case VT_EMPTY: out = Variant(); break;
    // Signed bytes are widened to 16 bits.
    case VT_I1: out = Variant(std::int16_t(V_I1(&direct))); break;
    case VT_I2: out = Variant(std::int16_t(V_I2(&direct))); break;
    case VT_I4: out = Variant(std::int32_t(V_I4(&direct))); break;
    case VT_INT: out = Variant(std::int32_t(V_INT(&direct))); break;
    case VT_I8: out = Variant(std::int64_t(V_I8(&direct))); break;
    case VT_UI1: out = Variant(std::uint8_t(V_UI1(&direct))); break;
    case VT_UI2: out = Variant(std::uint16_t(V_UI2(&direct))); break;
    case VT_UI4: out = Variant(std::uint32_t(V_UI4(&direct))); break;
    case VT_UINT: out = Variant(std::uint32_t(V_UINT(&direct))); break;
    case VT_R4: out = Variant(float(V_R4(&direct))); break;
    case VT_R8: out = Variant(double(V_R8(&direct))); break;
    // A VARIANT_BOOL true is -1, so any non-zero value maps to true.
    case VT_BOOL: out = Variant(V_BOOL(&direct) != 0); break;
    // The length comes from SysStringLen, not a null terminator.
    case VT_BSTR: out = Variant(Text(V_BSTR(&direct), SysStringLen(V_BSTR(&direct)))); break;
    default: {
        VARIANT real;
        VariantInit(&real);
        // Arrays are refused outright. Any other type is coerced to VT_R8, so currency 1.5 arrives
        // as 1.5, and any coercion failure becomes DISP_E_TYPEMISMATCH.
        hr = V_VT(&direct) & VT_ARRAY ? DISP_E_TYPEMISMATCH : VariantChangeType(&real, &direct, 0, VT_R8);
        if (SUCCEEDED(hr)) out = Variant(double(V_R8(&real)));
        else hr = DISP_E_TYPEMISMATCH;
        VariantClear(&real);
    }
    }
    // Releases whatever string or object the dereferenced copy holds, on every branch.
    VariantClear(&direct);
    return hr;
}

// Runs a body that may throw (allocations); nothing may escape into the host.
template <class Body>
HRESULT Shielded(Body&& body) {
    // Exceptions must not cross into the host. bad_alloc becomes E_OUTOFMEMORY and anything else
    // becomes E_UNEXPECTED.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The path of this library, found from an address inside it.
std::u16string ModulePath() {
    HMODULE module = nullptr;
    // FROM_ADDRESS finds the module containing liveObjects, that is, this library rather than the
    // executable. UNCHANGED_REFCOUNT means no FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&liveObjects), &module);
    std::vector<wchar_t> path(MAX_PATH);
    // A result equal to the buffer size means the name was truncated, so the buffer doubles (260,
    // 520, 1040, …) until the name fits.
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        // A failure yields an empty path.
        if (length == 0) return {};
        if (length < path.size()) return Text(path.data(), length);
        path.resize(path.size() * 2);
    }
}

HRESULT LoadOwnTypeLibrary(ITypeLib** library) {
    // Loading from the library's own file reads its embedded type library. REGKIND_NONE keeps this
    // load from touching the registry, which RegisterTypeLibrary does separately.
    return LoadTypeLibEx(Wide(ModulePath()), REGKIND_NONE, library);
}

// ---- The object as the system sees it

const void* const* DualTable(const TServerClass& cls);

// The object as the system sees it: IDispatch for scripts, and the dual
// interfaces' typed table (face_) for compiled clients and the marshaller.
class TDispatchBridge final : public ::IDispatch, public ISupportErrorInfo {
public:
    // face_ is declared after inner_, so inner_.get() is already the moved-in object when face_ is
    // built. The bridge starts with one reference, its creator's.
    TDispatchBridge(const TServerClass& cls, ComPtr<pv::IDispatch> inner)
        : cls_(cls), inner_(std::move(inner)), face_{DualTable(cls), inner_.get(), this} {
        ++liveObjects;
    }
    ~TDispatchBridge() { --liveObjects; }
    TDispatchBridge(const TDispatchBridge&) = delete;
    TDispatchBridge& operator=(const TDispatchBridge&) = delete;

    // Every interface handed out shares the one reference count. Dual IIDs get &face_, whose first
    // member is its table pointer.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<::IDispatch*>(this);
        } else if (IsDual(iid)) {
            *object = &face_;
        } else if (iid == IID_ISupportErrorInfo) {
            *object = static_cast<ISupportErrorInfo*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        // Each successful lookup adds a reference, so a caller releases exactly once per interface
        // received.
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // The bridge deletes itself when the count reaches zero. The value after the decrement is
    // returned.
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // Tells clients to read error-information records after failures on IDispatch and on every
    // dual interface.
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
        return IsDual(iid) || iid == IID_IDispatch ? S_OK : S_FALSE;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    // Only index 0 exists. It describes the last interface in cls_.Interfaces, the class's
    // default. The type library is loaded on each call and released once the lookup is done.
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ITypeLib* library = nullptr;
        HRESULT hr = LoadOwnTypeLibrary(&library);
        if (FAILED(hr)) return hr;
        hr = library->GetTypeInfoOfGuid(System(cls_.Interfaces.back()), info);
        library->Release();
        return hr;
    }
    // Names become views over the caller's strings without copying. The ids are copied back even
    // when hr fails, zero where the inner object wrote nothing.
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, ::DISPID* ids) override {
        if (!names || !ids) return E_POINTER;
        return Shielded([&] {
            std::vector<std::u16string_view> ourNames;
            for (UINT i = 0; i < count; ++i)
                ourNames.emplace_back(reinterpret_cast<const char16_t*>(names[i]));
            std::vector<pv::DISPID> ourIds(count);
            const HRESULT hr = inner_->GetIDsOfNames(Ours(iid), ourNames, lcid, ourIds);
            for (UINT i = 0; i < count; ++i) ids[i] = ourIds[i];
            return hr;
        });
    }
    STDMETHODIMP Invoke(::DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        // Initialised before anything else, so the result is VT_EMPTY on every failure path.
        if (result) VariantInit(result);
        return Shielded([&] {
            // A null params means no arguments at all.
            const UINT count = params ? params->cArgs : 0;
            const UINT namedCount = params ? params->cNamedArgs : 0;
            if (count && !params->rgvarg) return E_INVALIDARG;
            if (namedCount && !params->rgdispidNamedArgs) return E_INVALIDARG;
            std::vector<Variant> args(count);
            // Arguments keep rgvarg's order, last argument first. On a failed conversion, argErr
            // reports the index into rgvarg.
            for (UINT i = 0; i < count; ++i) {
                if (const HRESULT hr = FromSystem(params->rgvarg[i], args[i]); FAILED(hr)) {
                    if (argErr) *argErr = i;
                    return hr;
                }
            }
            // Named ids are copied; a null params gives an empty list.
            const std::vector<pv::DISPID> named(params ? params->rgdispidNamedArgs : nullptr,
                                                params ? params->rgdispidNamedArgs + namedCount : nullptr);
            Variant value;
            ExcepInfo failure;
            unsigned bad = 0;
            // A null result pointer tells the inner object the caller wants no value.
            HRESULT hr = inner_->Invoke(id, Ours(iid), lcid, flags, DispParams{args, named},
                                        result ? &value : nullptr, &failure, &bad);
            // Only the scode, source and description are carried over, and every other EXCEPINFO
            // field is zero. argErr is left untouched in this case.
            if (hr == DISP_E_EXCEPTION) {
                if (excep) {
                    *excep = EXCEPINFO{};
                    excep->scode = failure.Scode;
                    excep->bstrSource = SystemText(failure.Source);
                    excep->bstrDescription = SystemText(failure.Description);
                }
                return hr;
            }
            // For other failures, the inner object's argument index is reported as argErr.
            if (FAILED(hr)) {
                if (argErr) *argErr = bad;
                return hr;
            }
            // The status of converting the value into the caller's VARIANT becomes the call's
            // result.
            if (result) hr = pv::ToWireVariant(value, reinterpret_cast<pv::WireVariant*>(result));
            return hr;
        });
    }

private:
    // A linear scan of the class's dual interfaces.
    bool IsDual(REFIID iid) const {
        return std::ranges::any_of(cls_.Interfaces, [&](const pv::GUID& g) { return iid == System(g); });
    }

    // A reference, so the TServerClass must outlive every bridge.
    const TServerClass& cls_;
    ComPtr<pv::IDispatch> inner_;
    pv::TypedFace face_;
    // Atomic, because AddRef and Release may come from any thread under the Both threading model
    // written at registration.
    std::atomic<ULONG> references_{1};
};

// The seven IUnknown/IDispatch slots of the dual table: the bridge's own.
::IDispatch& Owner(pv::TypedFace* face) { return *static_cast<TDispatchBridge*>(face->Outer); }

HRESULT STDMETHODCALLTYPE FaceQueryInterface(pv::TypedFace* face, REFIID iid, void** object) {
    return Owner(face).QueryInterface(iid, object);
}
ULONG STDMETHODCALLTYPE FaceAddRef(pv::TypedFace* face) { return Owner(face).AddRef(); }
ULONG STDMETHODCALLTYPE FaceRelease(pv::TypedFace* face) { return Owner(face).Release(); }
HRESULT STDMETHODCALLTYPE FaceGetTypeInfoCount(pv::TypedFace* face, UINT* count) {
    return Owner(face).GetTypeInfoCount(count);
}
HRESULT STDMETHODCALLTYPE FaceGetTypeInfo(pv::TypedFace* face, UINT index, LCID lcid, ITypeInfo** info) {
    return Owner(face).GetTypeInfo(index, lcid, info);
}
HRESULT STDMETHODCALLTYPE FaceGetIDsOfNames(pv::TypedFace* face, REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            ::DISPID* ids) {
    return Owner(face).GetIDsOfNames(iid, names, count, lcid, ids);
}
HRESULT STDMETHODCALLTYPE FaceInvoke(pv::TypedFace* face, ::DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
    return Owner(face).Invoke(id, iid, lcid, flags, params, result, excep, argErr);
}

// The dual interfaces' function table: the seven slots above, then the
// accessors in type-library order. Built once; the library serves one class.
const void* const* DualTable(const TServerClass& cls) {
    // Built on the first call from that call's class; later calls return the same table whatever
    // class they pass.
    static const std::vector<const void*> table = [&] {
        std::vector<const void*> slots{
            reinterpret_cast<const void*>(&FaceQueryInterface),   reinterpret_cast<const void*>(&FaceAddRef),
            reinterpret_cast<const void*>(&FaceRelease),          reinterpret_cast<const void*>(&FaceGetTypeInfoCount),
            reinterpret_cast<const void*>(&FaceGetTypeInfo),      reinterpret_cast<const void*>(&FaceGetIDsOfNames),
            reinterpret_cast<const void*>(&FaceInvoke)};
        // Accessors follow the seven fixed slots, so slot indices match the vtable layout the type
        // library declares.
        for (pv::TypedSlotFn slot : cls.Slots) slots.push_back(reinterpret_cast<const void*>(slot));
        return slots;
    }();
    return table.data();
}

// The one class factory; it lives as long as the library.
class TClassFactory final : public IClassFactory {
public:
    explicit TClassFactory(const TServerClass& cls) : cls_(cls) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is never counted or deleted, so these return fixed values.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP CreateInstance(::IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Aggregation is refused; *object stays null.
        if (outer) return CLASS_E_NOAGGREGATION;
        return Shielded([&] {
            // Every request makes a new, independent object.
            auto* bridge = new TDispatchBridge(cls_, cls_.Create());
            // QueryInterface adds a reference and Release drops the constructor's. On failure the
            // bridge is therefore deleted at once, and on success the caller holds the only
            // reference.
            const HRESULT hr = bridge->QueryInterface(iid, object);
            bridge->Release();
            return hr;
        });
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        // An unlock without a matching lock is ignored rather than driving the count below zero.
        if (lock) ++factoryLocks;
        else if (factoryLocks > 0) --factoryLocks;
        return S_OK;
    }

private:
    const TServerClass& cls_;
};

// ---- Registration

class TRegistrationError : public std::exception {
public:
    explicit TRegistrationError(std::u16string message) : message_(std::move(message)) {}
    const std::u16string& Message() const { return message_; }
    // Fixed text; the real message is in Message().
    const char* what() const noexcept override { return "registration"; }

private:
    std::u16string message_;
};

// Registry keys spell GUIDs inside braces.
std::u16string Braced(const pv::GUID& g) { return u"{" + pv::GuidToString(g) + u"}"; }

std::u16string SystemReason(LONG error) {
    wchar_t* text = nullptr;
    // FormatMessageW allocates the buffer itself. US English is asked for, and if that text is
    // unavailable, text stays null.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        DWORD(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string reason = text ? Text(text, length) : u"";
    LocalFree(text);
    // Trailing line breaks and blanks are trimmed. With no text left, error 5 becomes "Error 5.".
    while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' '))
        reason.pop_back();
    if (reason.empty()) {
        const std::string code = "Error " + std::to_string(error) + ".";
        reason.assign(code.begin(), code.end());
    }
    return reason;
}

std::u16string HexStatus(HRESULT hr) {
    char text[16];
    // Eight zero-padded hex digits, e.g. E_FAIL gives "0x80004005".
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return std::u16string(text, text + std::strlen(text));
}

// Creates the key below HKEY_CLASSES_ROOT when it is missing. A null name sets the key's default
// value. The size counts the terminating null in bytes, so "abc" writes 8.
void SetValue(const std::u16string& key, const wchar_t* name, const std::u16string& data) {
    HKEY handle = nullptr;
    LONG error = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                 nullptr, &handle, nullptr);
    if (error == ERROR_SUCCESS) {
        error = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                               DWORD((data.size() + 1) * sizeof(char16_t)));
        RegCloseKey(handle);
    }
    // Any failure, opening or writing, throws with the key and the system's reason.
    if (error != ERROR_SUCCESS)
        throw TRegistrationError(u"Cannot write registry key \"HKEY_CLASSES_ROOT\\" + key + u"\". " +
                                 SystemReason(error));
}

void DeleteKey(const std::u16string& key) {
    // RegDeleteKeyW refuses keys that still have subkeys, so callers delete children first. A
    // missing key is not an error, so unregistering twice succeeds.
    const LONG error = RegDeleteKeyW(HKEY_CLASSES_ROOT, Wide(key));
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
        throw TRegistrationError(u"Cannot delete registry key \"HKEY_CLASSES_ROOT\\" + key + u"\". " +
                                 SystemReason(error));
}

// The path the runtime loads the library from: its short form when it holds a blank.
std::u16string ServerPath(const std::u16string& path) {
    // Only paths containing a blank are shortened. If GetShortPathNameW fails or needs a larger
    // buffer, the long path is kept.
    if (path.find(u' ') == std::u16string::npos) return path;
    std::vector<wchar_t> shortPath(path.size() + 1);
    const DWORD length = GetShortPathNameW(Wide(path), shortPath.data(), DWORD(shortPath.size()));
    if (length == 0 || length >= shortPath.size()) return path;
    return Text(shortPath.data(), length);
}

std::u16string VersionText(const TServerClass& cls) {
    char text[16];
    // The two numbers as major.minor, e.g. 1.0.
    std::snprintf(text, sizeof text, "%d.%d", cls.MajorVersion, cls.MinorVersion);
    return std::u16string(text, text + std::strlen(text));
}

// The locale under which UnregisterTypeLibrary probes for and removes the registration.
constexpr LCID kTypeLibraryLocale = 0x0409;

void RegisterTypeLibrary(const std::u16string& path) {
    ITypeLib* library = nullptr;
    HRESULT hr = LoadOwnTypeLibrary(&library);
    if (FAILED(hr))
        throw TRegistrationError(u"Cannot load the type library of \"" + path + u"\" (" + HexStatus(hr) + u").");
    // No help directory is given.
    hr = RegisterTypeLib(library, const_cast<wchar_t*>(Wide(path)), nullptr);
    library->Release();
    if (FAILED(hr)) throw TRegistrationError(u"Cannot register the type library (" + HexStatus(hr) + u").");
}

// The library's entry for the neutral locale as well: the automation marshaller
// (Wine's, at least) looks the library of an interface up there and nowhere else,
// and cannot marshal IDraw to another apartment without it.
std::u16string NeutralTypeLibraryKey(const TServerClass& cls) {
    // For version 1.0 this yields TypeLib\{lib}\1.0\0.
    return u"TypeLib\\" + Braced(cls.LibId) + u"\\" + VersionText(cls) + u"\\0";
}

std::u16string SystemKindName() { return sizeof(void*) == 8 ? u"win64" : u"win32"; }

void UnregisterTypeLibrary(const TServerClass& cls) {
    const std::u16string neutral = NeutralTypeLibraryKey(cls);
    // The platform subkey goes first because DeleteKey cannot remove a key that still has
    // children.
    DeleteKey(neutral + u"\\" + SystemKindName());
    DeleteKey(neutral);
    const ::GUID libId = System(cls.LibId);
    // Matches the build's pointer size, as SystemKindName does.
    const SYSKIND kind = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
    ::BSTR registered = nullptr;
    // Nothing to undo when the library is not registered (unregistering twice).
    if (FAILED(QueryPathOfRegTypeLib(libId, cls.MajorVersion, cls.MinorVersion, kTypeLibraryLocale, &registered)))
        return;
    // The path is only a presence probe and is freed at once.
    SysFreeString(registered);
    const HRESULT hr = UnRegisterTypeLib(libId, cls.MajorVersion, cls.MinorVersion, kTypeLibraryLocale, kind);
    if (FAILED(hr)) throw TRegistrationError(u"Cannot unregister the type library (" + HexStatus(hr) + u").");
}

// E_FAIL with a record that says which step failed.
template <class Steps>
HRESULT Registration(const TServerClass& cls, Steps&& steps) {
    // Only TRegistrationError and bad_alloc are turned into E_FAIL with a record naming the
    // default interface and the ProgID. Any other exception propagates.
    try {
        steps();
        return S_OK;
    } catch (const TRegistrationError& e) {
        pv::SetErrorInfo({cls.Interfaces.back(), pv::BSTR(cls.ProgID), e.Message()});
    } catch (const std::bad_alloc&) {
        pv::SetErrorInfo({cls.Interfaces.back(), pv::BSTR(cls.ProgID), u"Out of memory."});
    }
    return E_FAIL;
}

}  // namespace

namespace pv::server {

HRESULT GetClassObject(const TServerClass& cls, const GUID& clsid, const GUID& iid, void** object) {
    // Built on the first call from that call's class.
    static TClassFactory factory(cls);
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != cls.Clsid) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(System(iid), object);
}

// The two counters are read one after the other.
HRESULT CanUnloadNow() { return liveObjects == 0 && factoryLocks == 0 ? S_OK : S_FALSE; }

HRESULT RegisterServer(const TServerClass& cls) {
    return Registration(cls, [&] {
        // Steps run in order and stop at the first that throws, leaving earlier entries written.
        const std::u16string path = ModulePath();
        RegisterTypeLibrary(path);
        SetValue(NeutralTypeLibraryKey(cls) + u"\\" + SystemKindName(), nullptr, path);
        const std::u16string classKey = u"CLSID\\" + Braced(cls.Clsid);
        const std::u16string progId(cls.ProgID);
        const std::u16string description(cls.Description);
        SetValue(classKey, nullptr, description);
        SetValue(classKey + u"\\InprocServer32", nullptr, ServerPath(path));
        // Both apartment kinds may create the object directly.
        SetValue(classKey + u"\\InprocServer32", L"ThreadingModel", u"Both");
        SetValue(classKey + u"\\ProgID", nullptr, progId);
        SetValue(progId, nullptr, description);
        SetValue(progId + u"\\Clsid", nullptr, Braced(cls.Clsid));
        SetValue(classKey + u"\\Version", nullptr, VersionText(cls));
        SetValue(classKey + u"\\TypeLib", nullptr, Braced(cls.LibId));
    });
}

HRESULT UnregisterServer(const TServerClass& cls) {
    return Registration(cls, [&] {
        UnregisterTypeLibrary(cls);
        const std::u16string classKey = u"CLSID\\" + Braced(cls.Clsid);
        const std::u16string progId(cls.ProgID);
        // Children come before their parents, since DeleteKey cannot remove a key that still has
        // subkeys.
        for (const std::u16string& key : {classKey + u"\\TypeLib", classKey + u"\\Version", classKey + u"\\ProgID",
                                          progId + u"\\Clsid", progId, classKey + u"\\InprocServer32", classKey})
            DeleteKey(key);
    });
}

}  // namespace pv::server
