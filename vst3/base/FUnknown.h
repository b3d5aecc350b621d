// The root interface of every VST 3 object, and how interface identifiers are
// declared and compared.
//
// An interface is a class with pure virtual methods only and no virtual
// destructor, so its vtable holds exactly the methods in declaration order,
// base interface first (slot 0 is queryInterface).
#pragma once

#include <cstring>

#include "Types.h"

// The 16 bytes of an identifier written as four 32-bit words: each word most
// significant byte first, words in order.
#define VL_UID_BYTE(w, shift) static_cast<char>((static_cast<unsigned long>(w) >> (shift)) & 0xFFu)
#define VL_UID_WORD(w) VL_UID_BYTE(w, 24), VL_UID_BYTE(w, 16), VL_UID_BYTE(w, 8), VL_UID_BYTE(w, 0)
#define VL_UID(l1, l2, l3, l4) \
    { VL_UID_WORD(l1), VL_UID_WORD(l2), VL_UID_WORD(l3), VL_UID_WORD(l4) }

// Gives an interface its identifier as the constant member `iid`.
#define VL_DECLARE_IID(l1, l2, l3, l4) static constexpr ::Steinberg::TUID iid = VL_UID(l1, l2, l3, l4)

namespace Steinberg {

// Identifiers are compared as 16 raw bytes; they are never strings.
inline bool iidEqual(const void* a, const void* b) noexcept { return std::memcmp(a, b, 16) == 0; }

class FUnknown {
public:
    VL_DECLARE_IID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

    virtual tresult queryInterface(const TUID queryIid, void** obj) = 0;  // slot 0
    virtual uint32 addRef() = 0;                                          // slot 1
    virtual uint32 release() = 0;                                         // slot 2
};

// Asks `unknown` for interface I; the result holds one reference or is null.
template <typename I>
I* queryInterfaceOf(FUnknown* unknown) noexcept {
    if (unknown == nullptr) return nullptr;
    void* obj = nullptr;
    if (unknown->queryInterface(I::iid, &obj) != kResultOk) return nullptr;
    return static_cast<I*>(obj);
}

}  // namespace Steinberg
