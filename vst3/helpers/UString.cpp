/*
 * Converts text between UTF-8 and UTF-16 by way of single code points, and fills fixed 8-bit
 * fields. decodeOne reads one code point for utf8ToUtf16, while utf16ToUtf8 joins surrogate pairs
 * itself. No function reports an error: lone surrogates and cut-off sequences become U+FFFD, and
 * text that does not fit is cut.
 */
#include "UString.h"

#include <algorithm>
#include <cstring>

namespace Steinberg {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point from UTF-8 at `s`, advancing it.
char32_t decodeOne(const unsigned char*& s) noexcept {
    const unsigned char lead = *s++;
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        // A stray continuation byte, or 0xF8 and above; it is already consumed, so the caller's
        // loop moves on.
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // The offending byte is left unread and starts the next code point: E2 82 41 gives U+FFFD,
        // then 'A'.
        if ((*s & 0xC0) != 0x80) return kReplacement;  // stops before the terminator too
        cp = (cp << 6) | (*s++ & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

}  // namespace

std::size_t utf8ToUtf16(const char* src, char16* dst, std::size_t capacity) noexcept {
    if (dst == nullptr || capacity == 0) return 0;
    std::size_t n = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(src != nullptr ? src : "");
    while (*s != 0) {
        const char32_t cp = decodeOne(s);
        if (cp >= 0x10000) {
            // Both halves and the terminator must fit, or neither half is written: with capacity
            // 4, n = 1 passes and n = 2 stops.
            if (n + 2 >= capacity) break;
            // U+1F600 gives v = 0xF600, hence the units D83D and DE00.
            const char32_t v = cp - 0x10000;
            dst[n++] = static_cast<char16>(0xD800 + (v >> 10));
            dst[n++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
        } else {
            if (n + 1 >= capacity) break;
            dst[n++] = static_cast<char16>(cp);
        }
    }
    dst[n] = 0;
    return n;
}

std::string utf16ToUtf8(const char16* src, std::size_t maxUnits) {
    std::string out;
    if (src == nullptr) return out;
    for (std::size_t i = 0; i < maxUnits && src[i] != 0; ++i) {
        char32_t cp = src[i];
        // A high surrogate in the last allowed unit is not paired, so src is never read past
        // maxUnits.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < maxUnits && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

void copyCString(char* dst, std::size_t capacity, const char* src) noexcept {
    if (dst == nullptr || capacity == 0) return;
    // Clears the whole field, which terminates the text and leaves no stray bytes after it;
    // capacity 8 turns "Instrument" into "Instrum".
    std::memset(dst, 0, capacity);
    if (src == nullptr) return;
    const std::size_t len = std::min(std::strlen(src), capacity - 1);
    std::memcpy(dst, src, len);
}

}  // namespace Steinberg
