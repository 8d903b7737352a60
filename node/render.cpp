#include "node/render.h"

#include "node/values.h"

namespace pv::node {

RenderWork::RenderWork(Napi::Env env, Draw& owner, Napi::Object self, Napi::Promise::Deferred deferred,
                       std::string member, DISPID id, std::vector<Variant> args)
    : Napi::AsyncWorker(env, "plotvane.render"), owner_(owner), self_(Napi::Persistent(self)),
      deferred_(std::move(deferred)), member_(std::move(member)), id_(id), args_(std::move(args)) {}

void RenderWork::Execute() {
    result_ = InvokeMember(owner_.Object(), id_, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args_);
}

// The object is free (or the next render starts) before the promise settles,
// so code that runs on its settling finds the object as it should.
void RenderWork::OnOK() {
    owner_.RenderDone();
    if (result_.ok()) deferred_.Resolve(FromVariant(Env(), result_.Value));
    else deferred_.Reject(ErrorOf(Env(), FailureOf(result_, member_), member_).Value());
}

void RenderWork::OnError(const Napi::Error& error) {
    owner_.RenderDone();
    deferred_.Reject(error.Value());
}

}  // namespace pv::node
