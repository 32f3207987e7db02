/*
 * Provides the text helpers: comparison, code-page conversion, cutting to a byte limit, replacing
 * and splitting, together with MD5, RC4, random numbers and small number parsers. Conversions
 * between ANSI and UTF-8 pass through UTF-16, using the Kyv converters. Most functions work only
 * on their arguments; the random functions share the win_rand sequence, and an MD5 context carries
 * its state from Init through Update to Final. The splitters differ in whether they keep empty
 * fields and whether they clear the output first, so they cannot be swapped freely.
 */
#include "KyvText.h"
#include "KyvNarrowText.h"

#include "KyvCodePage.h"
#include "kyvwin.h"

#include <string.h>

#include <cstdint>
#include <cstring>

// --- Comparison --------------------------------------------------------------

namespace {

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Returns 0 when a sorts first, 1 when both are identical and 2 when b sorts first. Case is
// ignored at first, then a shorter prefix wins, so "ab" comes before "ABC". Only A to Z are
// folded; other letters compare by code unit.
int CompareUnits(const char16_t* a, size_t na, const char16_t* b, size_t nb)
{
    size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        char16_t fa = FoldAscii(a[i]), fb = FoldAscii(b[i]);
        if (fa != fb)
            return fa < fb ? 0 : 2;
    }
    if (na != nb)
        return na < nb ? 0 : 2;
    // Same letters: lower case sorts first.
    for (size_t i = 0; i < n; ++i) {
        // The folded texts are equal here, so differing units are one letter in two cases. Lower
        // case has the higher code: "abc" against "ABC" finds 97 > 65 and gives 0.
        if (a[i] != b[i])
            return a[i] > b[i] ? 0 : 2;
    }
    return 1;
}

} // namespace

int CompareTextW(const std::u16string& a, const std::u16string& b)
{
    return CompareUnits(a.data(), a.size(), b.data(), b.size());
}

int CompareTextA(const char* a, const char* b)
{
    // A null on either side gives 2, the same value as "a sorts after b".
    if (!a || !b)
        return 2;
    std::u16string wa, wb;
    KyvAnsiToWide(a, std::strlen(a), wa);
    KyvAnsiToWide(b, std::strlen(b), wb);
    return CompareTextW(wa, wb);
}

// Returns a signed difference as strncmp does, unlike the 0, 1, 2 of CompareTextA. Both pointers
// must be valid.
int CompareNoCaseN(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : int(c); };
        const int ca = fold(static_cast<unsigned char>(a[i]));
        const int cb = fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca - cb;
        // Both bytes are equal at this point, so one zero means that both texts ended. This stop
        // is what lets CompareNoCase pass SIZE_MAX as the limit.
        if (ca == 0)
            break;
    }
    return 0;
}

int CompareNoCase(const char* a, const char* b)
{
    return CompareNoCaseN(a, b, SIZE_MAX);
}

// --- Code-page conversions ------------------------------------------------------

namespace {

void ToWide(const char* text, size_t length, std::u16string& out, bool utf8)
{
    if (utf8)
        KyvUtf8ToWide(text, length, out);
    else
        KyvAnsiToWide(text, length, out);
}

void ToNarrow(const char16_t* text, size_t length, std::string& out, bool utf8)
{
    if (utf8)
        KyvWideToUtf8(text, length, out);
    else
        KyvWideToAnsi(text, length, out);
}

size_t WideLength(const char16_t* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace

// Null text leaves out empty and still returns 1, so the result tells the caller nothing about the
// conversion.
int MultiByteToWide(const char* text, std::u16string& out, bool utf8)
{
    out.clear();
    if (text)
        ToWide(text, std::strlen(text), out, utf8);
    return 1;
}

int WideToMultiByte(const char16_t* text, std::string& out, bool utf8)
{
    out.clear();
    if (text)
        ToNarrow(text, WideLength(text), out, utf8);
    return 1;
}

int StringToWide(const std::string& text, std::u16string& out, bool utf8)
{
    // Passing c_str() means that the conversion ends at the first embedded zero, whatever the
    // string's size.
    return MultiByteToWide(text.c_str(), out, utf8);
}

int WStringToMultiByte(const std::u16string& text, std::string& out, bool utf8)
{
    return WideToMultiByte(text.c_str(), out, utf8);
}

char16_t FirstCharToWide(const char* text, bool utf8)
{
    if (!text || !text[0])
        return 0;
    std::u16string w;
    ToWide(text, 2, w, utf8);
    return w.size() == 1 ? w[0] : 0;
}

int AnsiToUtf8(std::string& text)
{
    std::u16string wide;
    KyvAnsiToWide(text.c_str(), std::strlen(text.c_str()), wide);
    std::string utf8;
    KyvWideToUtf8(wide.data(), wide.size(), utf8);
    text = utf8;
    // The count includes the terminator, so an empty result returns 1.
    return static_cast<int>(utf8.size()) + 1;
}

int Utf8ToAnsi(std::string& text)
{
    std::u16string wide;
    KyvUtf8ToWide(text.c_str(), std::strlen(text.c_str()), wide);
    std::string ansi;
    KyvWideToAnsi(wide.data(), wide.size(), ansi);
    text = ansi;
    return static_cast<int>(ansi.size()) + 1;
}

// explicit_bzero is not dropped by the optimizer, as a plain memset could be when the memory is
// not read again.
void WipeMemory(void* bytes, size_t size)
{
    if (bytes && size)
        explicit_bzero(bytes, size);
}

// Converts like Utf8ToAnsi, but clears the UTF-16 buffer, the old UTF-8 text and the ANSI
// temporary. The caller still has to wipe the result left in text.
int Utf8ToAnsiWiped(std::string& text)
{
    const size_t length = std::strlen(text.c_str());
    // Room for the longest result first, so that no copy is left behind as
    // a temporary grows: UTF-8 gives at most one UTF-16 unit per byte, and
    // the ANSI code page takes at most two bytes per unit.
    std::u16string wide;
    wide.reserve(length);
    KyvUtf8ToWide(text.c_str(), length, wide);
    std::string ansi;
    ansi.reserve(wide.size() * 2);
    KyvWideToAnsi(wide.data(), wide.size(), ansi);
    WipeMemory(wide.data(), wide.size() * sizeof(char16_t));
    // Wiped first: a longer result moves the text and frees this storage.
    WipeMemory(text.data(), text.capacity());
    text.assign(ansi);
    WipeMemory(ansi.data(), ansi.size());
    return static_cast<int>(text.size()) + 1;
}

std::u16string AnsiToWideNoBom(const std::string& text)
{
    // The stored size is used rather than strlen, so the converter receives bytes after an
    // embedded zero as well.
    std::u16string out;
    KyvAnsiToWide(text.data(), text.size(), out);
    if (!out.empty() && out[0] == 0xFEFF)
        out.erase(0, 1);
    return out;
}

// --- Cutting text to a size -------------------------------------------------------

size_t AnsiFitLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // A lead byte (0x81-0xFE) and the byte after it make one character.
    size_t end = 0;
    // The walk has to start at the front, since a second byte can have the same value as a lead
    // byte and the cut point alone does not tell them apart. With bytes 41 B0 A1 and a limit of 2,
    // end reaches 1, the pair would take it to 3, and the result is 1.
    while (end < limit) {
        const auto c = static_cast<unsigned char>(text[end]);
        const size_t width = (c >= 0x81 && c <= 0xFE && end + 1 < length) ? 2 : 1;
        if (end + width > limit)
            break;
        end += width;
    }
    return end;
}

size_t Utf8FitLength(const char* text, size_t length, size_t limit)
{
    if (length <= limit)
        return length;
    // Back over continuation bytes to the start of the character cut.
    size_t end = limit;
    // text[end] is the first byte left out; if it is a continuation byte, the cut falls inside a
    // character. For 61 C3 A9 and a limit of 2, text[2] is A9, so end drops to 1 and the C3 goes
    // too. Reading text[limit] is in bounds because length is greater.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

void CopyAnsiField(char* field, size_t size, const char* text, size_t length)
{
    if (!field || size == 0)
        return;
    // One byte is held back for the terminator, so at least one zero follows the text.
    const size_t n = text ? AnsiFitLength(text, length, size - 1) : 0;
    if (n)
        std::memcpy(field, text, n);
    // The rest of the field is zeroed, which leaves no earlier content behind when the field is
    // stored or sent whole.
    std::memset(field + n, 0, size - n);
}

// --- Replacing, escaping, splitting ---------------------------------------------

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty pattern matches everywhere and would never end.
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping the inserted text keeps a replacement that contains the pattern, such as "&" to
        // "&amp;", from being matched again without end.
        pos += to.size();
    }
}

void XmlEscape(std::string& text)
{
    static const char* const kPairs[5][2] = {
        {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}};
    // The ampersand has to be replaced first. If "<" came before it, the resulting "&lt;" would
    // turn into "&amp;lt;".
    for (const auto& pair : kPairs)
        ReplaceAll(text, pair[0], pair[1]);
}

// Keeps empty fields: "a,,b" gives "a", "" and "b", and an empty text gives one empty field.
// Fields are appended, so the returned count includes what out already held.
int SplitByChar(const std::string& text, std::vector<std::string>& out, char separator)
{
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(separator, start);
        if (pos == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return static_cast<int>(out.size());
}

// Treats each character of delimiters as a separator and drops empty fields, so " a, b" split on "
// ," gives "a" and "b". Results are appended to out.
void SplitByDelimiters(const char* text, const char* delimiters, std::vector<std::string>& out)
{
    if (!text)
        return;
    if (!delimiters)
        delimiters = "";
    const char* p = text;
    for (;;) {
        p += std::strspn(p, delimiters);
        if (!*p)
            break;
        size_t n = std::strcspn(p, delimiters);
        out.emplace_back(p, n);
        p += n;
    }
}

void SplitByString(const char* text, const char* separator, std::vector<std::string>& out)
{
    if (!text)
        return;
    size_t sepLength = separator ? std::strlen(separator) : 0;
    // An empty separator occurs nowhere: the whole text is the one field.
    if (sepLength == 0) {
        out.emplace_back(text);
        return;
    }
    const char* p = text;
    // Matches do not overlap, and empty fields stay: "a--b--" split on "--" gives "a", "b" and,
    // from the line after the loop, "".
    for (const char* hit; (hit = std::strstr(p, separator)) != nullptr; p = hit + sepLength)
        out.emplace_back(p, static_cast<size_t>(hit - p));
    out.emplace_back(p);
}

// Unlike the narrow splitters, this one clears out first; like SplitByDelimiters, it drops empty
// fields.
void SplitWideByChar(const char16_t* text, std::vector<std::u16string>& out, char16_t separator)
{
    out.clear();
    if (!text)
        return;
    const char16_t* start = text;
    for (const char16_t* p = text;; ++p) {
        if (*p == separator || *p == 0) {
            // An empty run between two separators, or at either end of the text, has p equal to
            // start and is skipped.
            if (p > start)
                out.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == 0)
                break;
            start = p + 1;
        }
    }
}

// --- File-name parts ------------------------------------------------------------

bool GetFileNamePart(const std::string& path, std::string& name)
{
    name = path;
    // Cutting after the last slash and then after the last backslash handles paths that mix both.
    // A drive prefix without a separator stays in the name: "C:x" is returned whole.
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t backslash = name.rfind('\\');
    if (backslash != std::string::npos)
        name.erase(0, backslash + 1);
    return true;
}

// The directory keeps its trailing separator, so directory and name joined give the path again.
bool GetDirectoryPart(const std::string& path, std::string& directory)
{
    std::string name;
    GetFileNamePart(path, name);
    // The name is the path's tail; cutting it there (not at an earlier
    // occurrence of the same text) keeps the whole directory.
    directory = path.substr(0, path.size() - name.size());
    return true;
}

// --- MD5 ------------------------------------------------------------------------

namespace {

// c must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined. The shifts in
// kMd5S run from 4 to 23.
inline uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

constexpr uint32_t kMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kMd5S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

} // namespace

void Md5Context::Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_count[0] = m_count[1] = 0;
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

void Md5Context::Transform(const uint8_t block[64])
{
    uint32_t x[16];
    // Words are assembled from bytes in little-endian order, so neither the alignment of the block
    // nor the machine's byte order matters.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // Each group of 16 steps has its own mixing function and visits the 16 words in its own order.
    // The second group starts with words 1 and 6, from (5 * 16 + 1) & 15 and (5 * 17 + 1) & 15.
    // The sums rely on unsigned wraparound.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kMd5K[i] + x[g], kMd5S[i]);
        a = t;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

// Accepts input in pieces of any size. Between calls m_buffer holds fewer than 64 pending bytes,
// and their number is derived from the bit count instead of being stored.
void Md5Context::Update(const void* bytes, size_t length)
{
    const auto* in = static_cast<const uint8_t*>(bytes);
    if (!in || length == 0)
        return;
    size_t used = (m_count[0] >> 3) & 63;
    // The total is kept in bits, split into a low and a high half, so the carry has to pass
    // through a 64-bit sum.
    uint64_t bits = (static_cast<uint64_t>(m_count[1]) << 32 | m_count[0]) + (static_cast<uint64_t>(length) << 3);
    m_count[0] = static_cast<uint32_t>(bits);
    m_count[1] = static_cast<uint32_t>(bits >> 32);
    size_t i = 0;
    // Completes the pending block first, then hashes full blocks straight from the input. With 60
    // bytes pending and 10 new ones, 4 fill the block and the other 6 are copied to the start of
    // the buffer.
    if (used + length >= 64) {
        size_t take = 64 - used;
        std::memcpy(m_buffer + used, in, take);
        Transform(m_buffer);
        for (i = take; i + 64 <= length; i += 64)
            Transform(in + i);
        used = 0;
    }
    std::memcpy(m_buffer + used, in + i, length - i);
}

void Md5Context::Final(uint8_t digest[16])
{
    uint8_t bits[8];
    // The message length is saved before padding, because the Update calls below change m_count.
    for (int i = 0; i < 4; ++i) {
        bits[i] = static_cast<uint8_t>(m_count[0] >> (8 * i));
        bits[i + 4] = static_cast<uint8_t>(m_count[1] >> (8 * i));
    }
    size_t used = (m_count[0] >> 3) & 63;
    // Padding brings the data to 56 bytes past a block boundary, leaving 8 for the length. With 55
    // bytes used it adds 1; with 56 it adds 64, the full size of kPadding.
    size_t pad = used < 56 ? 56 - used : 120 - used;
    static const uint8_t kPadding[64] = {0x80};
    Update(kPadding, pad);
    // These 8 bytes complete the last block, so Transform has run on everything before the digest
    // is read. The context must go through Init before it hashes another message.
    Update(bits, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            digest[i * 4 + j] = static_cast<uint8_t>(m_state[i] >> (8 * j));
}

std::string Md5Hex(const void* bytes, size_t length)
{
    Md5Context ctx;
    ctx.Update(bytes, length);
    uint8_t digest[16];
    ctx.Final(digest);
    static const char kHex[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        // The high half of each byte comes first and zeros are kept, so 0x0a becomes "0a" and the
        // text is 32 characters long for any digest.
        out[i * 2] = kHex[digest[i] >> 4];
        out[i * 2 + 1] = kHex[digest[i] & 15];
    }
    return out;
}

// --- RC4 ------------------------------------------------------------------------

bool Rc4Crypt(const uint8_t* key, size_t keyLength, void* data, size_t length)
{
    if (!data || !key || keyLength == 0)
        return false;
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats until all 256 entries are mixed; key bytes past the 256th have no
        // effect. The uint8_t index wraps at 256, which keeps it inside the table.
        j = static_cast<uint8_t>(j + s[i] + key[static_cast<size_t>(i) % keyLength]);
        uint8_t t = s[i];
        s[i] = s[j];
        s[j] = t;
    }
    auto* p = static_cast<uint8_t*>(data);
    uint8_t x = 0, y = 0;
    for (size_t n = 0; n < length; ++n) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + s[x]);
        uint8_t t = s[x];
        s[x] = s[y];
        s[y] = t;
        p[n] ^= s[static_cast<uint8_t>(s[x] + s[y])];
    }
    // The key schedule would give the key back: leave nothing of it behind.
    volatile uint8_t* wipe = s;
    // Writing through a volatile pointer keeps the compiler from removing stores to an array that
    // is about to go out of scope.
    for (int i = 0; i < 256; ++i)
        wipe[i] = 0;
    return true;
}

bool Rc4CryptText(const char* keyText, void* data, size_t length)
{
    if (!data || !keyText)
        return false;
    return Rc4Crypt(reinterpret_cast<const uint8_t*>(keyText), std::strlen(keyText), data, length);
}

// --- Random numbers ---------------------------------------------------------------

namespace {

// a + r mod span, as 32-bit C arithmetic gives it, without overflow traps.
int AddModSpan(int a, int b, int r)
{
    // For a = 1, b = 6 and r = 32767, span is 6, the remainder is 1 and the result is 2. The span
    // must not be zero, which RandomInt checks before calling.
    int64_t span = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u));
    int64_t m = r % (span < 0 ? -span : span);
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(m));
}

} // namespace

int RandomRange(int min, int max, bool reseed)
{
    if (reseed) {
        FILETIME ft;
        GetSystemTimeAsFileTime(&ft);
        uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // FILETIME counts units of 100 ns, so the division gives whole seconds. Two reseeds within
        // the same second restart the same sequence.
        win_srand(static_cast<unsigned>((t - KYV_FILETIME_UNIX_EPOCH) / 10000000ULL));
    }
    // An empty range (max = min - 1) would divide by zero: pick an end instead.
    return RandomInt(min, max);
}

int RandomInt(int a, int b)
{
    int r = win_rand();
    // The unsigned size wraps to 0 for b = a - 1, and also for the full 32-bit range. The lowest
    // bit of r then picks an end.
    if (static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u == 0u)
        return (r & 1) ? a : b;
    return AddModSpan(a, b, r);
}

float RandomFloat(float a, float b)
{
    // The scale maps a win_rand value of 0 to a and 32767 to b, so both ends can occur.
    return a + static_cast<float>(win_rand()) * (1.0f / 32767.0f) * (b - a);
}

// --- Colour -----------------------------------------------------------------------

void Rgb565ToVector(uint16_t value, float out[3])
{
    // Each channel moves to the top of an 8-bit range and its low bits stay zero, so 0xFFFF gives
    // 248, 252, 248 rather than 255 throughout.
    out[0] = static_cast<float>((value >> 8) & 0xF8);
    out[1] = static_cast<float>((value >> 3) & 0xFC);
    out[2] = static_cast<float>((value & 0x1F) << 3);
}

// Parses leading white space, one sign and then digits, stopping at the first other character:
// "12ab" gives 12. Null or no digits gives 0, and values out of range end at the nearest limit.
int _wtoi(const char16_t* text)
{
    if (!text)
        return 0;
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r'))
        ++text;
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+')
        ++text;
    int64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (*text - u'0');
        // The cap is one above INT32_MAX so that "-2147483648" still reaches INT32_MIN. Holding it
        // at each digit also keeps the 64-bit value from overflowing on long input.
        if (value > int64_t(INT32_MAX) + 1)
            value = int64_t(INT32_MAX) + 1; // held: the result is at an end of the range
    }
    if (negative)
        return value > int64_t(INT32_MAX) ? INT32_MIN : int(-value);
    return value > INT32_MAX ? INT32_MAX : int(value);
}

uint32_t HashNameNoCase(const char* text)
{
    uint32_t hash = 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        // Bytes from 0x80 up become negative here and extend to 32 bits. Reading them as unsigned
        // would change the hash of names containing them.
        const int32_t value = static_cast<signed char>(*c);
        // Lower-case ASCII is raised first, so "ab" and "AB" both give 1 * 13 + 2 = 15. The sum
        // wraps at 32 bits, and different names can share a hash.
        hash = hash * 13u + uint32_t((value >= 'a' && value <= 'z') ? value - ('a' - 'A') : value) - 64u;
    }
    return hash;
}
