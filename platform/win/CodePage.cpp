// MultiByteToWideChar and WideCharToMultiByte for the two code pages the
// game uses: 936 (GBK, through iconv) and UTF-8.
#include "kyvwin.h"

#include <iconv.h>
#include <string.h>

#include <bit>
#include <cerrno>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "char16_t text is handed to iconv as UTF-16LE");

namespace {

enum class Page { Gbk, Utf8, Unknown };

// The system's default code pages all count as GBK here, whatever locale the host runs in.
Page Resolve(UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
    case 936:
        return Page::Gbk;
    case CP_UTF8:
        return Page::Utf8;
    default:
        return Page::Unknown;
    }
}

// One descriptor per direction and thread: opening one costs far more than
// converting a short text, and a descriptor may not be shared by threads.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (Ok())
            iconv_close(m_cd);
    }
    // A copy would close the same descriptor twice.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    // iconv_open reports failure as -1 and not as null.
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts with iconv; onBad(position) is called for input iconv refuses and
// returns how many input bytes to skip.
template <typename Unit, typename OnBad>
bool RunIconv(iconv_t cd, const char* in, size_t inBytes, std::basic_string<Unit>& out, OnBad onBad)
{
    // The descriptor is reused between texts, so any state left by the last one is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    Unit chunk[256];
    while (left > 0) {
        char* dst = reinterpret_cast<char*>(chunk);
        size_t room = sizeof(chunk);
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        // iconv has moved dst past what it wrote, which gives the number of units to keep even
        // when it stopped early.
        out.append(chunk, size_t(reinterpret_cast<Unit*>(dst) - chunk));
        // E2BIG only means the chunk is full: src and left have advanced, and the next round goes
        // on from there. Any other failure is input that iconv refuses or finds cut off at the
        // end.
        if (r != size_t(-1) || errno == E2BIG)
            continue;
        // Text before the bad place is already in out, so whatever onBad appends lands in the
        // right position. A skip of 0 gives the conversion up.
        size_t skip = onBad(size_t(src - in));
        if (skip == 0)
            return false;
        // Keeps left from wrapping below zero when the skip reaches past the end.
        skip = skip < left ? skip : left;
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// A per-thread conversion buffer keeps its room for the next call, unless a
// very long text made it large, but not the text: that may be a password.
template <typename Text>
struct CKeptRoom {
    Text& text;
    ~CKeptRoom()
    {
        // Runs on every way out of the caller, errors included. The wipe covers size() units, so
        // it has to come before clear(); explicit_bzero is used because the compiler may not drop
        // it as it could a memset.
        explicit_bzero(text.data(), text.size() * sizeof(text[0]));
        text.clear();
        if (text.capacity() > 65536)
            Text().swap(text);
    }
};

// Decodes UTF-8; false at the first malformed sequence when strict.
bool DecodeUtf8(const unsigned char* s, size_t length, bool strict, std::u16string& out)
{
    // Each round reads one sequence. E4 BD A0 has two bytes to follow: cp goes from 4 to 0x13D to
    // 0x4F60, which is one unit of output.
    size_t i = 0;
    while (i < length) {
        const unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        // The lead byte gives the number of bytes to follow, its own payload bits and the smallest
        // value that needs this length. C0, C1 and F5 upward can start no valid sequence and fall
        // to the last case, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1, cp = c & 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, cp = c & 0x07, min = 0x10000;
        else
            extra = -1, cp = 0, min = 0;
        size_t j = i + 1;
        int got = 0;
        // Stops at the first byte that is no continuation, so that byte is not swallowed by a
        // broken sequence.
        while (extra > 0 && got < extra && j < length && (s[j] & 0xC0) == 0x80) {
            cp = (cp << 6) | (s[j] & 0x3F);
            ++j;
            ++got;
        }
        // Besides broken sequences this refuses overlong forms (E0 80 80 gives 0, below 0x800),
        // values past U+10FFFF and encoded surrogates.
        if (extra < 0 || got < extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            if (strict)
                return false;
            out.push_back(0xFFFD);
            // A sequence cut short resumes at the byte that broke it: E4 BD 41 gives one U+FFFD
            // and then "A". A complete sequence with a forbidden value is skipped whole, and an
            // impossible lead byte alone.
            i = (extra > 0 && got < extra) ? j : i + 1 + size_t(extra < 0 ? 0 : extra);
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value over a surrogate pair: U+1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 | (cp >> 10)));
            out.push_back(char16_t(0xDC00 | (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i = j;
    }
    return true;
}

// The reverse of DecodeUtf8. A surrogate without its partner ends the conversion when strict and
// otherwise becomes U+FFFD.
bool EncodeUtf8(const char16_t* s, size_t length, bool strict, std::string& out)
{
    for (size_t i = 0; i < length; ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (cp <= 0xDBFF && i + 1 < length && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // Joins a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // of i passes over the second half.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else if (strict) {
                return false;
            } else {
                cp = 0xFFFD;
            }
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

} // namespace

extern "C" int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount,
                                   LPWSTR wideChar, int wideCharCount)
{
    // A count of -1 stands for terminated text; other negative counts are refused. An output size
    // of 0 asks for the length only, so wideChar may then be null.
    if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCharCount < 0 ||
        (wideCharCount > 0 && !wideChar)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Page page = Resolve(codePage);
    if (page == Page::Unknown) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD allowed = page == Page::Utf8 ? MB_ERR_INVALID_CHARS
                                             : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const bool strict = flags & MB_ERR_INVALID_CHARS;
    // With -1 the terminator is converted and counted like any other character.
    const size_t length = multiByteCount == -1 ? std::strlen(multiByte) + 1 : size_t(multiByteCount);

    // The conversion's room is kept per thread: text converted every frame
    // costs no allocation once the longest has been seen.
    thread_local std::u16string out;
    CKeptRoom<std::u16string> room{out};
    out.clear();
    // Neither code page yields more units than it has bytes, so this is room enough.
    out.reserve(length);
    bool ok = true;
    // Bytes below 0x80 stand for themselves in both code pages: such a text
    // (names, numbers) needs no converter.
    size_t ascii = 0;
    // A GBK trail byte may also be below 0x80, but only after a lead byte above it, which ends
    // this scan.
    while (ascii < length && static_cast<unsigned char>(multiByte[ascii]) < 0x80)
        ++ascii;
    if (ascii == length) {
        out.resize(length);
        for (size_t i = 0; i < length; ++i)
            out[i] = char16_t(static_cast<unsigned char>(multiByte[i]));
    } else if (page == Page::Utf8) {
        ok = DecodeUtf8(reinterpret_cast<const unsigned char*>(multiByte), length, strict, out);
    } else {
        // A failed open is kept as well: later GBK text on this thread that needs the converter
        // fails the same way.
        thread_local Iconv conv("UTF-16LE", "CP936");
        if (!conv.Ok()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // A byte that starts no character (or a lead byte cut off at the end)
        // becomes "?" and the next byte is read afresh.
        ok = RunIconv(conv.Get(), multiByte, length, out, [&](size_t) -> size_t {
            // Skipping nothing makes RunIconv return false, which becomes
            // ERROR_NO_UNICODE_TRANSLATION below.
            if (strict)
                return 0;
            out.push_back(u'?');
            return 1;
        });
    }
    if (!ok) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    // The length is returned as an int and must fit one.
    if (out.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The length needed: "ab" gives 3 with a count of -1 and 2 with a count of 2.
    if (wideCharCount == 0)
        return int(out.size());
    // Nothing is written unless the whole result fits; there is no partial copy.
    if (out.size() > size_t(wideCharCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(wideChar, out.data(), out.size() * sizeof(char16_t));
    return int(out.size());
}

extern "C" int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount,
                                   LPSTR multiByte, int multiByteCount, LPCSTR defaultChar,
                                   LPBOOL usedDefaultChar)
{
    if (!wideChar || wideCharCount == 0 || wideCharCount < -1 || multiByteCount < 0 ||
        (multiByteCount > 0 && !multiByte)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Page page = Resolve(codePage);
    // A default character has no place in UTF-8, which can encode every character, so asking for
    // one is an error.
    if (page == Page::Unknown || (page == Page::Utf8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD allowed = page == Page::Utf8
                              ? WC_ERR_INVALID_CHARS
                              : WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = size_t(wideCharCount);
    if (wideCharCount == -1) {
        length = 0;
        while (wideChar[length])
            ++length;
        // Counts the terminator too, so the output ends with one.
        ++length;
    }

    thread_local std::string out;
    CKeptRoom<std::string> room{out};
    out.clear();
    // A UTF-16 unit takes at most two bytes in GBK.
    out.reserve(length * 2);
    bool ok = true;
    if (page == Page::Utf8) {
        ok = EncodeUtf8(wideChar, length, flags & WC_ERR_INVALID_CHARS, out);
    } else {
        thread_local Iconv conv("CP936", "UTF-16LE");
        if (!conv.Ok()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The default character is the first character of the given text.
        char fallback[2] = {'?', 0};
        size_t fallbackLength = 1;
        if (defaultChar && *defaultChar) {
            const unsigned char lead = static_cast<unsigned char>(defaultChar[0]);
            fallback[0] = defaultChar[0];
            // A GBK lead byte needs its second byte, or the fallback would be half a character. A
            // lead byte at the end of the text is used alone.
            if (lead >= 0x81 && lead <= 0xFE && defaultChar[1]) {
                fallback[1] = defaultChar[1];
                fallbackLength = 2;
            }
        }
        bool used = false;
        // The callback never returns 0, so this conversion cannot be given up and the result needs
        // no check.
        RunIconv(conv.Get(), reinterpret_cast<const char*>(wideChar), length * 2, out, [&](size_t at) -> size_t {
            used = true;
            out.append(fallback, fallbackLength);
            // The position comes in bytes, two to a unit: byte 6 is wideChar[3].
            const size_t unit = at / 2;
            // A surrogate pair with no GBK form is one character.
            if (wideChar[unit] >= 0xD800 && wideChar[unit] <= 0xDBFF && unit + 1 < length &&
                wideChar[unit + 1] >= 0xDC00 && wideChar[unit + 1] <= 0xDFFF)
                return 4;
            return 2;
        });
        // Set before the size checks, so a call that only asks for the length learns it too.
        if (usedDefaultChar)
            *usedDefaultChar = used ? TRUE : FALSE;
    }
    if (!ok) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    if (out.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (multiByteCount == 0)
        return int(out.size());
    // As in the other direction, a result that does not fit leaves the caller's buffer untouched.
    if (out.size() > size_t(multiByteCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(multiByte, out.data(), out.size());
    return int(out.size());
}
