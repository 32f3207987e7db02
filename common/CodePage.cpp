#include "KyvCodePage.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

static_assert(std::endian::native == std::endian::little, "UTF-16LE is taken as char16_t as it stands");

namespace {

// One converter per direction and thread: opening one costs far more than a
// short conversion, and iconv state may not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts inBytes bytes; unconvertible input of unitSize bytes is
    // replaced by calling bad() and skipped.
    template <typename Out, typename Bad>
    void Run(const char* in, size_t inBytes, size_t unitSize, Out& out, Bad bad)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            for (size_t i = 0; i < inBytes; i += unitSize)
                bad(out);
            return;
        }
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in);
        size_t left = inBytes;
        using Unit = typename Out::value_type;
        Unit chunk[256];
        while (left > 0) {
            char* dst = reinterpret_cast<char*>(chunk);
            size_t room = sizeof(chunk);
            size_t r = iconv(m_cd, &src, &left, &dst, &room);
            out.append(chunk, static_cast<size_t>(reinterpret_cast<Unit*>(dst) - chunk));
            if (r != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (a character cut off at the end).
            bad(out);
            size_t skip = left < unitSize ? left : unitSize;
            src += skip;
            left -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
    }

private:
    iconv_t m_cd;
};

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

void KyvAnsiToWide(const char* text, size_t length, std::u16string& out)
{
    if (!text || length == 0)
        return;
    thread_local Converter conv("UTF-16LE", "GBK");
    conv.Run(text, length, 1, out, [](std::u16string& o) { o.push_back(u'?'); });
}

void KyvWideToAnsi(const char16_t* text, size_t length, std::string& out)
{
    if (!text || length == 0)
        return;
    thread_local Converter conv("GBK", "UTF-16LE");
    conv.Run(reinterpret_cast<const char*>(text), length * 2, 2, out,
             [](std::string& o) { o.push_back('?'); });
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
            i = (got < extra) ? j : i + 1 + static_cast<size_t>(extra);
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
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
