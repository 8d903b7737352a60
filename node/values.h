// JavaScript values and VARIANTs, mapped as JScript hands them to Invoke:
// boolean <-> BOOL, a whole number in 32 bits <-> I4 (other numbers R8), bigint
// -> I8, string <-> BSTR (UTF-16 as it is, lone surrogates kept), Buffer or
// Uint8Array <-> byte array, Date -> its automation date as R8 (days since
// 30 December 1899, local time; the component keeps dates as reals), undefined
// <-> EMPTY. Results: I8 that a double cannot hold exactly comes back as bigint.
#pragma once

#include <napi.h>

#include <string>
#include <string_view>

#include "automation/hostcalls.h"

namespace pv::node {

// "number", "null", "array", "typed array", "object" ...: for messages.
std::string TypeName(const Napi::Value& value);

// Throws CallFailure (Argument) for a value of no automation type.
Variant ToVariant(const Napi::Value& value);
Napi::Value FromVariant(Napi::Env env, const Variant& value);

// A failed call of `member` as the error JavaScript sees: a TypeError for wrong
// arguments and names, else an Error; `member`, `status` (the HRESULT, unsigned)
// and, for the member's own failures, `source` (the ProgID) set on it.
Napi::Error ErrorOf(Napi::Env env, const CallFailure& failure, std::string_view member);
[[noreturn]] void Throw(Napi::Env env, const CallFailure& failure, std::string_view member);

}  // namespace pv::node
