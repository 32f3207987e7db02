/*
 * Converts text between UTF-16 and either the ANSI code page or UTF-8. The four Kyv converters
 * append to the caller's string and leave it untouched when the text is null, so a caller that
 * wants a fresh result clears it first. The ANSI pair asks the system converter for the size,
 * grows the string, converts in place and trims to what was written. The UTF-8 pair decodes by
 * hand and puts U+FFFD where the input is malformed, so bad text does not stop the conversion.
 */
#include "KyvCodePage.h"

#include "kyvwin.h"

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "UTF-16LE is taken as char16_t as it stands");

namespace {

// Does no range check: callers pass a code point up to 0x10FFFF with surrogates already replaced.
// For example 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// The ANSI code page goes through the system's converters, so that the
// modules and the platform agree on every byte.
void KyvAnsiToWide(const char* text, size_t length, std::u16string& out)
{
    // The system converter counts in int, so a longer text is refused here, before the cast below
    // could turn its length negative.
    if (!text || length == 0 || length > 0x7FFFFFFF)
        return;
    // Bytes below 0x80 stand for themselves: names and numbers, converted
    // every frame, need no converter.
    size_t ascii = 0;
    while (ascii < length && static_cast<unsigned char>(text[ascii]) < 0x80)
        ++ascii;
    if (ascii == length) {
        const size_t at = out.size();
        out.resize(at + length);
        for (size_t i = 0; i < length; ++i)
            out[at + i] = char16_t(static_cast<unsigned char>(text[i]));
        return;
    }
    int n = static_cast<int>(length);
    int need = MultiByteToWideChar(CP_ACP, 0, text, n, nullptr, 0);
    if (need <= 0)
        return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    int got = MultiByteToWideChar(CP_ACP, 0, text, n, reinterpret_cast<LPWSTR>(out.data() + at), need);
    // If the second call fails, got is 0 and the string returns to its old length, without the
    // zeros that resize added.
    out.resize(at + static_cast<size_t>(got > 0 ? got : 0));
}

void KyvWideToAnsi(const char16_t* text, size_t length, std::string& out)
{
    if (!text || length == 0 || length > 0x7FFFFFFF)
        return;
    int n = static_cast<int>(length);
    int need = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), n, nullptr, 0, nullptr, nullptr);
    if (need <= 0)
        return;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(need));
    int got = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), n, out.data() + at, need, nullptr,
                                  nullptr);
    out.resize(at + static_cast<size_t>(got > 0 ? got : 0));
}

void KyvUtf8ToWide(const char* text, size_t length, std::u16string& out)
{
    if (!text)
        return;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        // C0 and C1 could only start overlong forms, and F5 upwards would pass 0x10FFFF, so they
        // fall to the last branch. The min value catches the overlong forms that remain, such as
        // E0 80 80.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        while (got < extra && j < length && (s[j] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[j] & 0x3F);
            ++j;
            ++got;
        }
        if (got < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // A malformed sequence counts once; resume at the first byte
            // that did not belong to it.
            out.push_back(0xFFFD);
            // E2 82 41 stops with got at 1 and j on 41, so it gives one U+FFFD and then the letter
            // A.
            i = (got < extra) ? j : i + 1 + static_cast<size_t>(extra);
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // 0x1F600 less 0x10000 is 0xF600: the top ten bits give D83D, the low ten DE00.
            out.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i = j;
    }
}

void KyvWideToUtf8(const char16_t* text, size_t length, std::string& out)
{
    if (!text)
        return;
    for (size_t i = 0; i < length; ++i) {
        uint32_t u = text[i];
        // The length test comes before the look at the next unit, so a high surrogate at the end
        // counts as unpaired and becomes U+FFFD.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
}
