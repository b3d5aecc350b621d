// Conversions between the UTF-8 strings of the program and the UTF-16
// strings of the interface.
#pragma once

#include <cstddef>
#include <string>

#include "../base/Types.h"

namespace Steinberg {

// Decodes UTF-8 into `dst` (capacity units, always terminated if capacity > 0);
// malformed bytes become U+FFFD. Returns the number of units written before the terminator.
std::size_t utf8ToUtf16(const char* src, char16* dst, std::size_t capacity) noexcept;

// Encodes at most `maxUnits` units of a terminated UTF-16 string as UTF-8.
std::string utf16ToUtf8(const char16* src, std::size_t maxUnits);

// Copies a terminated 8-bit string into a fixed buffer, cutting and terminating it.
void copyCString(char* dst, std::size_t capacity, const char* src) noexcept;

}  // namespace Steinberg
