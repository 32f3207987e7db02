/*
 * Converts bytes to Base64 text and back through 24-bit groups, three bytes against four
 * characters. The encoder picks digits from the alphabet string, and the decoder reverses that by
 * character range.
 */
#include "Base64.h"

#include <cstdint>

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

bool Base64Encode(const void* bytes, size_t length, std::string& out)
{
    out.clear();
    const auto* in = static_cast<const uint8_t*>(bytes);
    // Null input gives an empty text whatever the length says.
    if (!in)
        return true;
    // Rounded up to whole groups: 4 bytes need 8 characters.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    // One byte left fills two digits, the low four bits being zero: 0x4D becomes "TQ==".
    if (length - i == 1) {
        uint32_t v = uint32_t{in[i]} << 16;
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out += "==";
    } else if (length - i == 2) {
        uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8);
        out.push_back(kAlphabet[v >> 18]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back('=');
    }
    return true;
}

bool Base64Decode(const char* text, void* buffer, size_t& length)
{
    if (!text || !*text) {
        length = 0;
        return true;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    // A null buffer has no capacity, so the first complete group fails instead of being written.
    size_t capacity = out ? length : 0;
    size_t written = 0;
    int padding = 3; // lowered by every "=" of the whole text
    uint32_t group = 0;
    int counted = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int v;
        if (*p == '=') {
            // Padding enters as six zero bits, so that the group still fills up to 24 bits.
            v = 0;
            --padding;
        } else if ((v = ValueOf(*p)) < 0) {
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++counted < 4)
            continue;
        // "TQ==" lowers padding from 3 to 1, so one byte is written; a single "=" leaves 2 and
        // gives two bytes.
        size_t n = padding >= 3 ? 3 : padding == 2 ? 2 : 1;
        // Bounded by what this group writes: a text of many "=" must not
        // slip past the buffer's end.
        if (capacity < written + n)
            return false;
        const uint8_t bytes[3] = {static_cast<uint8_t>(group >> 16), static_cast<uint8_t>(group >> 8),
                                  static_cast<uint8_t>(group)};
        for (size_t k = 0; k < n; ++k)
            out[written++] = bytes[k];
        group = 0;
        counted = 0;
    }
    length = written;
    return true;
}
