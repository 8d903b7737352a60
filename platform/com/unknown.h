// IUnknown: interface discovery and reference counting. An object lives while it
// has references; the last Release frees it. ComPtr holds one reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace pv {

inline constexpr GUID IID_IUnknown = MakeGuid("00000000-0000-0000-C000-000000000046");

class IUnknown {
public:
    // On success `*object` holds an added reference; on E_NOINTERFACE it is null.
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;  // objects go through Release, never through delete
};

// The reference count of an object that frees itself: Derived is created by
// MakeComObject, which hands out the first reference.
template <class Derived>
class RefCounted {
public:
    std::uint32_t AddRefImpl() { return ++count_; }
    std::uint32_t ReleaseImpl() {
        const std::uint32_t left = --count_;
        if (left == 0) std::unique_ptr<Derived> last(static_cast<Derived*>(this));
        return left;
    }

private:
    std::atomic<std::uint32_t> count_{1};
};

// One counted reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(const ComPtr& other) : p_(other.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    ComPtr(ComPtr<U> other) : p_(other.Detach()) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { if (p_) p_->Release(); }

    // Takes over a reference the caller already holds.
    static ComPtr Attach(T* p) {
        ComPtr c;
        c.p_ = p;
        return c;
    }
    T* Detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // The interface `iid` of the same object, as type U; null when it has none.
    template <class U>
    ComPtr<U> As(const GUID& iid) const {
        void* out = nullptr;
        if (!p_ || Failed(p_->QueryInterface(iid, &out))) return {};
        return ComPtr<U>::Attach(static_cast<U*>(out));
    }

private:
    template <class U> friend class ComPtr;
    T* p_ = nullptr;
};

// A new object with its first reference.
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args) {
    return ComPtr<T>::Attach(std::make_unique<T>(std::forward<Args>(args)...).release());
}

}  // namespace pv
