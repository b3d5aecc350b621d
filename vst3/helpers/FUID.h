// A 16-byte class or interface identifier built from four 32-bit words.
#pragma once

#include <string>

#include "../base/FUnknown.h"

namespace Steinberg {

class FUID {
public:
    constexpr FUID() noexcept : data{} {}
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) noexcept : data VL_UID(l1, l2, l3, l4) {}
    explicit FUID(const TUID uid) noexcept { std::memcpy(data, uid, sizeof(TUID)); }

    bool isValid() const noexcept;  // any byte non-zero
    uint32 getLong1() const noexcept { return word(0); }
    uint32 getLong2() const noexcept { return word(1); }
    uint32 getLong3() const noexcept { return word(2); }
    uint32 getLong4() const noexcept { return word(3); }

    void toTUID(TUID out) const noexcept { std::memcpy(out, data, sizeof(TUID)); }
    const char* tuid() const noexcept { return data; }
    // 32 upper-case hex digits of the bytes in memory order.
    std::string toString() const;
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    std::string toRegistryString() const;

    bool operator==(const FUID& other) const noexcept { return iidEqual(data, other.data); }
    bool operator!=(const FUID& other) const noexcept { return !(*this == other); }
    bool operator==(const TUID other) const noexcept { return iidEqual(data, other); }

private:
    uint32 word(int i) const noexcept;

    TUID data;
};

}  // namespace Steinberg
