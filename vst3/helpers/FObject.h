// Reference-counted base of every object the plug-in hands to a host, with a
// small class identity (isA / isTypeOf) by name.
#pragma once

#include <atomic>
#include <cstring>

#include "../base/FUnknown.h"

namespace Steinberg {

// Declares the class identity of a class derived from an FObject-based class.
#define VL_OBJ_METHODS(className, baseClass)                                             \
    static const char* getFClassID() noexcept { return #className; }                     \
    const char* isA() const noexcept override { return getFClassID(); }                  \
    bool isA(const char* name) const noexcept override { return isTypeOf(name, false); } \
    bool isTypeOf(const char* name, bool askBaseClass = true) const noexcept override {  \
        return ::Steinberg::FObject::classIDsEqual(name, getFClassID()) ||               \
               (askBaseClass && baseClass::isTypeOf(name, true));                        \
    }

// Routes the FUnknown methods of every interface base to the FObject count.
#define VL_REFCOUNT_METHODS(baseClass)                                    \
    ::Steinberg::uint32 addRef() override { return baseClass::addRef(); } \
    ::Steinberg::uint32 release() override { return baseClass::release(); }

// Answers `iid` with the sub-object of `this` for interface I, adding a reference.
#define VL_QUERY_INTERFACE(queried, obj, I)       \
    if (::Steinberg::iidEqual(queried, I::iid)) { \
        addRef();                                 \
        *(obj) = static_cast<I*>(this);           \
        return ::Steinberg::kResultOk;            \
    }

class FObject : public FUnknown {
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;
    virtual ~FObject() = default;

    // An identifier private to this module, made when the module is loaded.
    static const TUID& objectIid() noexcept;

    tresult queryInterface(const TUID queryIid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    static const char* getFClassID() noexcept { return "FObject"; }
    virtual const char* isA() const noexcept { return getFClassID(); }
    virtual bool isA(const char* name) const noexcept { return isTypeOf(name, false); }
    virtual bool isTypeOf(const char* name, bool /*askBaseClass*/ = true) const noexcept {
        return classIDsEqual(name, getFClassID());
    }

    int32 getRefCount() const noexcept { return refCount.load(); }

    static bool classIDsEqual(const char* a, const char* b) noexcept {
        return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
    }

private:
    std::atomic<int32> refCount{1};
};

}  // namespace Steinberg
