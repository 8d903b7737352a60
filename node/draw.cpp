/*
 * Draw is the JavaScript class around one Tdraw object. Define builds it from the member table:
 * each member becomes a method or an accessor, and its MemberEntry rides along as the callback
 * data. Get, Put and Call convert arguments to VARIANTs, invoke the member through Invoke and turn
 * the result back into a JavaScript value. AddRows runs a bulk form by calling one member once for
 * each row of its columns. Render queues drawing work on the thread pool, one job at a time, and
 * busy_ blocks every other use of the object until the queue empties. Report keeps reported_ as
 * the running total of native memory told to V8, and Finalize hands that total back.
 */
#include "node/draw.h"

#include <cstdint>
#include <string>
#include <vector>

#include "automation/draw.h"
#include "node/columns.h"
#include "node/members.h"
#include "node/render.h"
#include "node/values.h"

namespace pv::node {
namespace {

// What V8 is told a Draw object holds natively, so that dropped objects are
// collected before their native memory piles up: a new object with a rendering's
// leftovers (about 8 KiB resident), and each item, point, text or area that an
// Add... member keeps (measured: about 220 bytes an item of three texts, 106 a point).
constexpr std::int64_t kObjectBytes = 8 * 1024;
// This rounds up the measured 220 bytes an item, so a point (106 bytes) is over-counted.
constexpr std::int64_t kAddedBytes = 256;

// Only members whose names start with "Add" count as growth; nothing ever lowers reported_ before
// Finalize.
bool KeepsWhatItIsGiven(std::string_view member) { return member.starts_with("Add"); }

// Define attached the MemberEntry's address as the callback data; it is only read through here.
const MemberEntry& EntryOf(const Napi::CallbackInfo& info) { return *static_cast<const MemberEntry*>(info.Data()); }

// Argument `index` (from 0) of a call of `member` as the VARIANT it travels as.
Variant ArgumentOf(const Napi::Value& value, std::string_view member, std::size_t index) {
    // The failure is wrapped again with the member and a 1-based position, for example "AddData
    // (argument 2): ...", and keeps its kind and status.
    try {
        return ToVariant(value);
    } catch (const CallFailure& f) {
        throw CallFailure(f.Kind, std::string(member) + " (argument " + std::to_string(index + 1) + "): " + f.what(),
                          f.Status);
    }
}

// `first` skips leading arguments that are not passed on; Render passes 1 to leave out the member
// name, and positions count from there.
std::vector<Variant> ArgumentsOf(const Napi::CallbackInfo& info, std::size_t first, std::string_view member) {
    std::vector<Variant> args;
    for (std::size_t i = first; i < info.Length(); ++i) args.push_back(ArgumentOf(info[i], member, i - first));
    return args;
}

// A bulk call takes `least` to `most` arguments; an absent one is undefined.
void CheckCount(const Napi::CallbackInfo& info, const std::string& call, std::size_t least, std::size_t most) {
    // For addData (2 to 3), four arguments give "addData: expected 2 to 3 arguments, got 4";
    // addGroupedData (4 to 4) reads "expected 4 arguments".
    if (info.Length() >= least && info.Length() <= most) return;
    throw CallFailure(FailureKind::Argument,
                      call + ": expected " + std::to_string(least) + (least == most ? "" : " to " + std::to_string(most)) +
                          " arguments, got " + std::to_string(info.Length()),
                      DISP_E_BADPARAMCOUNT);
}

// The bulk forms: a member called once per row of its arguments' columns. An
// argument may be one value for every row (Single), and may be left out when it
// has a value that stands in for it (Otherwise).
struct BulkArgument {
    const char* Name;
    // The one value is used for every row instead of being read as a column.
    bool Single = false;
    // The text that replaces an undefined argument; such an argument then counts as Single.
    const char* Otherwise = nullptr;
};

struct BulkForm {
    const char* Call;
    const char* Member;
    std::vector<BulkArgument> Arguments;
    // The least number of arguments; those after it may be left out.
    std::size_t Required;
};

// In addPoints, colour and name are always single values, so only xs and ys give the rows; name
// may be left out.
const BulkForm kBulkForms[] = {
    // "R": the next random colour, as a single call takes it.
    {"addData", "AddData", {{"names"}, {"values"}, {"colours", false, "R"}}, 2},
    {"addPoints", "AddPoint", {{"xs"}, {"ys"}, {"colour", true}, {"name", true, ""}}, 3},
    {"addGroupedData", "AddGroupedData", {{"groups"}, {"names"}, {"values"}, {"colours"}}, 4},
};

}  // namespace

Napi::Function Draw::Define(Napi::Env env) {
    std::vector<PropertyDescriptor> properties;
    for (const MemberEntry& m : Members()) {
        void* data = const_cast<MemberEntry*>(&m);
        // Called members become methods. An accessor gets a getter only if its member is Readable
        // and a setter only if it is Writable.
        if (m.Called)
            properties.push_back(InstanceMethod(m.Name.c_str(), &Draw::Call, napi_default_method, data));
        else
            properties.push_back(InstanceAccessor(m.Name.c_str(), m.Readable ? &Draw::Get : nullptr,
                                                  m.Writable ? &Draw::Put : nullptr, napi_enumerable, data));
    }
    // The bulk forms and render are added after the table's members, each with its own callback.
    for (const BulkForm& form : kBulkForms)
        properties.push_back(InstanceMethod(form.Call, &Draw::AddRows, napi_default_method, const_cast<BulkForm*>(&form)));
    properties.push_back(InstanceMethod("render", &Draw::Render, napi_default_method));
    return DefineClass(env, "Draw", properties);
}

Draw::Draw(const Napi::CallbackInfo& info) : Napi::ObjectWrap<Draw>(info), object_(Tdraw::Create()) {
    Report(info.Env(), kObjectBytes);
}

void Draw::Finalize(Napi::BasicEnv env) { Napi::MemoryManagement::AdjustExternalMemory(env, -reported_); }

void Draw::Report(Napi::BasicEnv env, std::int64_t bytes) {
    reported_ += bytes;
    Napi::MemoryManagement::AdjustExternalMemory(env, bytes);
}

// While a render is queued or drawing, any member use throws an Error whose member and code
// properties name the call and ERR_PLOTVANE_BUSY.
void Draw::CheckIdle(Napi::Env env, std::string_view member) const {
    if (!busy_) return;
    Napi::Error error = Napi::Error::New(
        env, "The Draw object is drawing for render(): await it before using the object (" + std::string(member) + ").");
    error.Set("member", Napi::String::New(env, std::string(member)));
    error.Set("code", Napi::String::New(env, "ERR_PLOTVANE_BUSY"));
    throw error;
}

InvokeResult Draw::Invoke(Napi::Env env, std::string_view member, DISPID id, std::uint16_t flags,
                          std::span<const Variant> args) {
    CheckIdle(env, member);
    InvokeResult r = InvokeMember(*object_, id, flags, args);
    // A failed result goes to Throw under the member's name instead of being returned.
    if (!r.ok()) Throw(env, FailureOf(r, member), member);
    return r;
}

Napi::Value Draw::Get(const Napi::CallbackInfo& info) {
    const MemberEntry& m = EntryOf(info);
    return FromVariant(info.Env(), Invoke(info.Env(), m.Name, m.Id, DISPATCH_PROPERTYGET, {}).Value);
}

void Draw::Put(const Napi::CallbackInfo& info, const Napi::Value& value) {
    const MemberEntry& m = EntryOf(info);
    try {
        const Variant v = ArgumentOf(value, m.Name, 0);
        Invoke(info.Env(), m.Name, m.Id, DISPATCH_PROPERTYPUT, {&v, 1});
    } catch (const CallFailure& f) {
        Throw(info.Env(), f, m.Name);
    }
}

Napi::Value Draw::Call(const Napi::CallbackInfo& info) {
    const MemberEntry& m = EntryOf(info);
    try {
        const std::vector<Variant> args = ArgumentsOf(info, 0, m.Name);
        // Getting with METHOD and PROPERTYGET together lets Called members that are gets with
        // arguments take the same path as methods.
        const Variant result = Invoke(info.Env(), m.Name, m.Id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args).Value;
        // Report comes after Invoke, so a call that throws reports nothing.
        if (KeepsWhatItIsGiven(m.Name)) Report(info.Env(), kAddedBytes);
        return FromVariant(info.Env(), result);
    } catch (const CallFailure& f) {
        Throw(info.Env(), f, m.Name);
    }
}

Napi::Value Draw::AddRows(const Napi::CallbackInfo& info) {
    const BulkForm& form = *static_cast<const BulkForm*>(info.Data());
    const Napi::Env env = info.Env();
    const std::string call = form.Call;
    try {
        CheckIdle(env, call);
        CheckCount(info, call, form.Required, form.Arguments.size());
        std::vector<JsColumn> columns;
        for (std::size_t i = 0; i < form.Arguments.size(); ++i) {
            const BulkArgument& a = form.Arguments[i];
            const Napi::Value given = info[i];
            // An undefined argument with an Otherwise value becomes that text for every row:
            // addData(names, values) colours each row "R". An undefined argument without one is
            // still passed in, and it fails as no array unless it is Single.
            columns.emplace_back(call, a.Name, given.IsUndefined() && a.Otherwise ? Napi::String::New(env, a.Otherwise) : given,
                                 a.Single || (given.IsUndefined() && a.Otherwise));
        }
        // The single-call member's own description is looked up by name, so the rows are built
        // against its parameters.
        const FuncDesc& f = *InfoOf(*object_).Find(IdOfName(*object_, form.Member), InvokeKind::Func);
        std::vector<const Column*> view;
        for (const JsColumn& c : columns) view.push_back(&c);
        const std::vector<Variant> rows = BulkRows(f, call, view);
        const InvokeResult r = CallRows(*object_, f, rows);
        // rows holds one VARIANT per argument per row: 100 rows of addData give 300 VARIANTs and
        // report 100 × 256 bytes. This happens before the result check.
        Report(env, std::int64_t(rows.size() / columns.size()) * kAddedBytes);
        if (!r.ok()) throw FailureOf(r, form.Member);
    } catch (const CallFailure& f) {
        Throw(env, f, call);
    }
    return env.Undefined();
}

Napi::Value Draw::Render(const Napi::CallbackInfo& info) {
    const Napi::Env env = info.Env();
    auto deferred = Napi::Promise::Deferred::New(env);
    std::string member = "render";
    try {
        // Each CallFailure raised while preparing the work becomes a rejection of the returned
        // promise, not an exception.
        if (info.Length() == 0 || !info[0].IsString())
            throw CallFailure(FailureKind::Argument, "render: the first argument names a member, such as \"PNGPie\"",
                              DISP_E_TYPEMISMATCH);
        member = info[0].As<Napi::String>().Utf8Value();
        const DISPID id = IdOfName(*object_, member);
        auto* work = new RenderWork(env, *this, info.This().As<Napi::Object>(), deferred, member, id, ArgumentsOf(info, 1, member));
        // Only one render draws at a time. A render asked for while busy waits in waiting_ in
        // arrival order.
        if (busy_) {
            waiting_.push_back(work);
        } else {
            busy_ = true;
            work->Queue();
        }
    } catch (const CallFailure& f) {
        deferred.Reject(ErrorOf(env, f, member).Value());
    }
    return deferred.Promise();
}

void Draw::RenderDone() {
    // busy_ stays true from one waiting render to the next, so no other member can run between
    // them. The object becomes idle only when the queue is empty.
    if (waiting_.empty()) {
        busy_ = false;
        return;
    }
    waiting_.front()->Queue();
    waiting_.pop_front();
}

}  // namespace pv::node
