// Error-information records are the system's: what a member sets is what any
// client reads with GetErrorInfo, through the dispatch bridge or the vtable.
#include <bit>

#include "platform/com/errorinfo.h"

// System headers last: their macros (RGB, S_OK, ...) would clash with our own names.
#include <windows.h>
#include <oleauto.h>

namespace pv {
namespace {

const wchar_t* Wide(const BSTR& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// Takes a system BSTR over and frees it.
BSTR Taken(::BSTR s) {
    BSTR out(reinterpret_cast<const char16_t*>(s), s ? SysStringLen(s) : 0);
    SysFreeString(s);
    return out;
}

}  // namespace

void SetErrorInfo(ErrorInfo info) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create))) return;
    create->SetGUID(std::bit_cast<::GUID>(info.Interface));
    create->SetSource(const_cast<wchar_t*>(Wide(info.Source)));
    create->SetDescription(const_cast<wchar_t*>(Wide(info.Description)));
    IErrorInfo* record = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&record)))) {
        ::SetErrorInfo(0, record);
        record->Release();
    }
    create->Release();
}

std::optional<ErrorInfo> GetErrorInfo() {
    IErrorInfo* record = nullptr;
    if (::GetErrorInfo(0, &record) != S_OK || !record) return std::nullopt;
    ErrorInfo info;
    ::GUID iid{};
    record->GetGUID(&iid);
    info.Interface = std::bit_cast<GUID>(iid);
    ::BSTR text = nullptr;
    if (SUCCEEDED(record->GetSource(&text))) info.Source = Taken(text);
    text = nullptr;
    if (SUCCEEDED(record->GetDescription(&text))) info.Description = Taken(text);
    record->Release();
    return info;
}

}  // namespace pv
