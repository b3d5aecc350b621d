// Reference counting for the host's own interface objects.
#pragma once

#include <atomic>

#include "vst3/base/FUnknown.h"

namespace vl::host {

// Implements FUnknown for a host object offering interface I (and FUnknown).
template <typename I>
class HostObject : public I {
public:
    virtual ~HostObject() = default;

    Steinberg::tresult queryInterface(const Steinberg::TUID queryIid, void** obj) override {
        if (obj == nullptr) return Steinberg::kInvalidArgument;
        if (Steinberg::iidEqual(queryIid, I::iid) || Steinberg::iidEqual(queryIid, Steinberg::FUnknown::iid)) {
            addRef();
            *obj = static_cast<I*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return static_cast<Steinberg::uint32>(++refCount); }
    Steinberg::uint32 release() override {
        const int left = --refCount;
        if (left == 0) delete this;
        return static_cast<Steinberg::uint32>(left);
    }

private:
    std::atomic<int> refCount{1};
};

// Holds one counted reference to an interface object.
template <typename T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already owns.
    static Ref adopt(T* p) noexcept {
        Ref r;
        r.ptr = p;
        return r;
    }
    Ref(const Ref& other) noexcept : ptr(other.ptr) {
        if (ptr != nullptr) ptr->addRef();
    }
    Ref(Ref&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    Ref& operator=(Ref other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }
    ~Ref() { reset(); }

    void reset() noexcept {
        if (ptr != nullptr) ptr->release();
        ptr = nullptr;
    }
    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }

private:
    T* ptr = nullptr;
};

// Asks for interface I; the result owns its reference.
template <typename I>
Ref<I> queryRef(Steinberg::FUnknown* unknown) {
    return Ref<I>::adopt(Steinberg::queryInterfaceOf<I>(unknown));
}

}  // namespace vl::host
