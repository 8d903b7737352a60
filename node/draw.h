// The Node.js Draw: one automation object per JavaScript object, every member
// reached by name through the object's IDispatch, as a late-binding script host
// reaches it. Properties are accessors on the prototype (a read-only one has no
// setter), methods and gets with arguments are functions; the bulk forms
// (addData, addPoints, addGroupedData) and render are this host's additions.
//
// While render() draws on the thread pool the object is busy: further render()
// calls wait their turn, and any other call throws rather than touch the object.
#pragma once

#include <napi.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/client.h"

namespace pv::node {

class RenderWork;

class Draw : public Napi::ObjectWrap<Draw> {
public:
    // The class, its prototype made from the member table.
    static Napi::Function Define(Napi::Env env);

    explicit Draw(const Napi::CallbackInfo& info);
    void Finalize(Napi::BasicEnv env) override;

    // A render of this object has finished: the next waiting one starts.
    void RenderDone();
    IDispatch& Object() const { return *object_; }

private:
    Napi::Value Get(const Napi::CallbackInfo& info);
    void Put(const Napi::CallbackInfo& info, const Napi::Value& value);
    Napi::Value Call(const Napi::CallbackInfo& info);
    // A bulk form (addData, addPoints, addGroupedData): every row coerced before the first is added.
    Napi::Value AddRows(const Napi::CallbackInfo& info);
    Napi::Value Render(const Napi::CallbackInfo& info);

    // Throws the busy error naming `member` while a render runs or waits.
    void CheckIdle(Napi::Env env, std::string_view member) const;
    // Tells V8 of native memory the object now holds (given back when it is collected).
    void Report(Napi::BasicEnv env, std::int64_t bytes);
    InvokeResult Invoke(Napi::Env env, std::string_view member, DISPID id, std::uint16_t flags,
                        std::span<const Variant> args);

    ComPtr<IDispatch> object_;
    std::int64_t reported_ = 0;
    bool busy_ = false;
    std::deque<RenderWork*> waiting_;
};

}  // namespace pv::node
