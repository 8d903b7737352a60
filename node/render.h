// render(): one call of a member on Node's thread pool, its result or failure
// handed to a promise back on the event loop.
#pragma once

#include <napi.h>

#include <string>
#include <vector>

#include "node/draw.h"

namespace pv::node {

class RenderWork final : public Napi::AsyncWorker {
public:
    // Holds the JavaScript object until it has run, so the object outlives it.
    RenderWork(Napi::Env env, Draw& owner, Napi::Object self, Napi::Promise::Deferred deferred, std::string member,
               DISPID id, std::vector<Variant> args);

private:
    void Execute() override;  // on a pool thread: touches only the object and its own fields
    void OnOK() override;
    void OnError(const Napi::Error& error) override;

    Draw& owner_;
    Napi::ObjectReference self_;
    Napi::Promise::Deferred deferred_;
    std::string member_;
    DISPID id_;
    std::vector<Variant> args_;
    InvokeResult result_;
};

}  // namespace pv::node
