/*
 * Reads an identifier's 16 bytes as a null check, as 32-bit words and as hexadecimal text.
 */
#include "FUID.h"

namespace Steinberg {

bool FUID::isValid() const noexcept {
    for (char c : data)
        if (c != 0) return true;
    return false;
}

uint32 FUID::word(int i) const noexcept {
    uint32 value = 0;
    // The first byte ends up highest: 12 34 56 78 gives 0x12345678. The uint8 cast stops a
    // negative char from setting the upper bits.
    for (int b = 0; b < 4; ++b) value = (value << 8) | static_cast<uint8>(data[i * 4 + b]);
    return value;
}

std::string FUID::toString() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    for (char c : data) {
        const auto byte = static_cast<uint8>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
}

std::string FUID::toRegistryString() const {
    const std::string hex = toString();
    std::string out;
    // 32 digits, 4 dashes and 2 braces.
    out.reserve(38);
    out.push_back('{');
    for (std::size_t i = 0; i < hex.size(); ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
        out.push_back(hex[i]);
    }
    out.push_back('}');
    return out;
}

}  // namespace Steinberg
