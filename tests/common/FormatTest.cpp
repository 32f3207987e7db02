/*
 * Checks the printf-style formatters, narrow, wide and into a caller's buffer, against exact
 * expected texts. The helpers A and W hand a format and its typed arguments to FormatA or FormatW
 * with a fresh string and return that string, so a whole call fits in one table row. Table tests
 * cover conversions and mismatched arguments, and later tests cover code pages, length limits and
 * a null format. The last test builds random formats from a fixed seed and checks lengths and
 * termination, not the text itself.
 */
#include "KyvFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Overload resolution prefers this plain function to the template when a call gives a format and
// no arguments.
std::string A(const char* format) { std::string s; FormatA(s, format); return s; }

template <typename... Args>
std::string A(const char* format, const Args&... args)
{
    std::string s;
    FormatA(s, format, args...);
    return s;
}

template <typename... Args>
std::u16string W(const char16_t* format, const Args&... args)
{
    std::u16string s;
    FormatW(s, format, args...);
    return s;
}

// Each row formats while the table is being built, and the loop then only compares. Size prefixes
// cut the value to its low bits: 65537 is 0x10001, so %hd shows 1, and 257 is 0x101, so %hhu shows
// 1. A star takes its number from the arguments before the value, so "%*d|%-*d|%.*f" uses up six:
// 4 and 7, -4 and 7, 2 and 3.14159. The negative width -4 means left-aligned in 4 columns.
TEST(FormatA, WindowsRunTimeMeanings)
{
    struct Case {
        std::string got;
        const char* want;
    };
    const int64_t big = INT64_C(-1234567890123);
    const Case cases[] = {
        {A("plain"), "plain"},
        {A("100%%"), "100%"},
        {A("%d|%i|%u", -5, 7, 4294967295u), "-5|7|4294967295"},
        {A("%I64d %lld %I64u", big, big, UINT64_C(18446744073709551615)),
         "-1234567890123 -1234567890123 18446744073709551615"},
        // Windows long is 32 bits: %ld of a 64-bit value shows its low word.
        {A("%ld", INT64_C(0x100000005)), "5"},
        {A("%hd %hhu", 65537, 257), "1 1"},
        {A("%x %X %#x %o", 255, 255, 255, 8), "ff FF 0xff 10"},
        {A("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), "   42|42   |00042|+42| 42"},
        {A("%*d|%-*d|%.*f", 4, 7, -4, 7, 2, 3.14159), "   7|7   |3.14"},
        {A("%.3d", 5), "005"},
        {A("%f %.2f %e %g", 1.5, 2.0f, 12345.678, 0.0001), "1.500000 2.00 1.234568e+04 0.0001"},
        {A("%s|%5s|%-5s|%.2s", "abc", "ab", "ab", "abcdef"), "abc|   ab|ab   |ab"},
        {A("%05s", "ab"), "000ab"},
        {A("%s", std::string("str")), "str"},
        {A("%s", static_cast<const char*>(nullptr)), "(null)"},
        {A("%c%c", 'o', 'k'), "ok"},
        {A("%ls|%S|%hs", u"wide", u"other", "narrow"), "wide|other|narrow"},
        {A("%lc", u'W'), "W"},
        {A("%p", reinterpret_cast<const void*>(uintptr_t{0xBEEF})),
         sizeof(void*) == 8 ? "000000000000BEEF" : "0000BEEF"},
        {A("%Iu %zu", size_t{12}, size_t{34}), "12 34"},
        {A("%p", reinterpret_cast<const char*>(uintptr_t{0x10})), sizeof(void*) == 8 ? "0000000000000010" : "00000010"},
        {A("%p", 2.5), "%p"},
        {A("%I64d|%X|%x|%d", INT64_MIN, 0xABCu, 0u, INT32_MIN), "-9223372036854775808|ABC|0|-2147483648"},
        {A("%u|%hu", -1, -1), "4294967295|65535"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

// A conversion whose argument is absent or of the wrong type is copied to the output as written,
// and formatting goes on after it. A star counts as a use too: in "%.*s|%d" with the single
// argument 2, the star takes the 2, so nothing is left for %s or for %d.
TEST(FormatA, ConversionWithoutMatchingArgumentStaysText)
{
    struct Case {
        std::string got;
        const char* want;
    };
    int value = 1234;
    const Case cases[] = {
        // An integer never becomes a string pointer.
        {A("name=%s", 1234), "name=%s"},
        // The argument is used up all the same, so later conversions keep
        // their places.
        {A("%s %d", 5, 6), "%s 6"},
        {A("%d %d", 1), "1 %d"},
        {A("%s and %s"), "%s and %s"},
        {A("%d", "text"), "%d"},
        {A("%f", 3), "%f"},
        {A("%d", 2.5), "%d"},
        {A("%s", &value), "%s"},
        {A("%s", u"wide"), "%s"},
        {A("%*d", "x", 3), "%*d"},
        {A("%.*s|%d", 2), "%.*s|%d"},
        // %n never writes.
        {A("%n|%d", &value, 9), "%n|9"},
        // Not a conversion at all: kept, no argument used.
        {A("%y %d", 3), "%y 3"},
        {A("end %", 3), "end %"},
        {A("end %-08", 3), "end %-08"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(value, 1234);
}

// In the wide formatter a plain %s expects char16_t text, while %S and %hs take narrow text, the
// reverse of FormatA. The value 2.25 is exact in binary, so one decimal is a tie and rounds to the
// even digit, 2.2.
TEST(FormatW, WideStringConversionsTakeWideText)
{
    EXPECT_EQ(W(u"%s=%d", u"hp", 30), u"hp=30");
    EXPECT_EQ(W(u"%s", std::u16string(u"obj")), u"obj");
    EXPECT_EQ(W(u"%ls|%ws|%S|%hs", u"l", u"w", "S", "h"), u"l|w|S|h");
    // A narrow text given to a wide %s is a mismatch, not a misread.
    EXPECT_EQ(W(u"[%s]", "narrow"), u"[%s]");
    EXPECT_EQ(W(u"%s", 12), u"%s");
    EXPECT_EQ(W(u"%c%C", u'\x4E2D', 'A'), u"\x4E2D" u"A");
    EXPECT_EQ(W(u"%I64d|%5.1f|%%|%x", INT64_C(-9000000000), 2.25, 0xABCu), u"-9000000000|  2.2|%|abc");
    EXPECT_EQ(W(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
    // Non-ASCII text in the format and in arguments passes through.
    EXPECT_EQ(W(u"\x7B49\x7EA7 %d \x2192 %s", 9, u"\x4E2D\x6587"), u"\x7B49\x7EA7 9 \x2192 \x4E2D\x6587");
}

TEST(FormatW, NarrowTextIsConvertedFromTheAnsiCodePage)
{
    // "中文" in GBK.
    EXPECT_EQ(W(u"%hs", "\xD6\xD0\xCE\xC4"), u"\x4E2D\x6587");
    EXPECT_EQ(A("%ls", u"\x4E2D\x6587"), "\xD6\xD0\xCE\xC4");
}

// A result holds at most KYV_FORMAT_BUFFER_SIZE - 1 characters, and the rest is dropped while the
// start is kept. A width of 10000 after "ab" gives 10002 characters and still fits. The width
// 99999999999 is beyond 32 bits and must end at the limit instead of wrapping to a small number.
TEST(FormatA, LongResultIsCutNotRefused)
{
    std::string longText(20000, 'x');
    std::string out = "old";
    FormatA(out, "%s", longText);
    EXPECT_EQ(out.size(), KYV_FORMAT_BUFFER_SIZE - 1);
    FormatA(out, "ab%10000d", 1);
    EXPECT_EQ(out.size(), 10002u);
    FormatA(out, "%99999999999d", 1);
    EXPECT_EQ(out.size(), KYV_FORMAT_BUFFER_SIZE - 1);
    FormatA(out, "%.99999f", 1.0);
    EXPECT_EQ(out.size(), KYV_FORMAT_BUFFER_SIZE - 1);
    EXPECT_EQ(out.substr(0, 4), "1.00");

    std::u16string wideText(20000, u'y');
    std::u16string wout;
    FormatW(wout, u"%s%s", wideText, wideText);
    EXPECT_EQ(wout.size(), KYV_FORMAT_BUFFER_SIZE - 1);
}

TEST(FormatA, NullFormatGivesEmptyText)
{
    // The old content shows that a null format clears the output instead of leaving it as it was.
    std::string out = "old";
    FormatA(out, nullptr, 1);
    EXPECT_EQ(out, "");
}

// The return value counts the characters stored without the terminator, so it is at most the
// capacity minus one. The full text "abcdef-12345" has 12 characters, and 8 bytes hold 7 of them
// plus the zero.
TEST(FormatToBuffer, BoundedByCapacity)
{
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    EXPECT_EQ(FormatToBufferA(buf, sizeof(buf), "%s-%d", "abcdef", 12345), 7u);
    EXPECT_STREQ(buf, "abcdef-");

    // With room for one character only the terminator is written. With a null buffer and capacity
    // 0 nothing can be written, and the result is 0 as well.
    char one[1] = {'#'};
    EXPECT_EQ(FormatToBufferA(one, 1, "%d", 5), 0u);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(FormatToBufferA(nullptr, 0, "%d", 5), 0u);

    char16_t wbuf[4];
    EXPECT_EQ(FormatToBufferW(wbuf, 4, u"%d", 123456), 3u);
    EXPECT_EQ(std::u16string(wbuf), u"123");
}

TEST(FormatA, PrecisionBoundsReadOfUnterminatedText)
{
    // Fixed-size record fields need not be terminated: a precision stops
    // the read at their size.
    const char field[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(A("%.4s|", field), "abcd|");
}

} // namespace

namespace {

// Formats from data files and the network are hostile: random formats over
// random arguments never read past an argument or the buffer.
TEST(FormatA, RandomFormatsStayInBounds)
{
    const char pieces[][6] = {"%", "%%", "s", "d", "I64", "l", "h", "*", ".", "5", "-", "0", "c", "S", "p",
                              "n", "f", "x", "ls", "hs", "ab", "\xD6", "w", "z", "9999"};
    // The fixed seed makes every run build the same formats, so a failure can be repeated.
    uint32_t seed = 12345;
    // The comma operator first steps the generator, with unsigned wrap-around, and then returns
    // bits 16 to 30, a value from 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const char16_t wide[] = u"wide";
    char small[16];
    for (int i = 0; i < 20000; ++i) {
        std::string format;
        int n = 1 + static_cast<int>(next() % 12);
        for (int k = 0; k < n; ++k)
            format += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
        std::string out;
        switch (next() % 4) {
        case 0:
            FormatA(out, format.c_str());
            break;
        case 1:
            FormatA(out, format.c_str(), 7, "text");
            break;
        case 2:
            FormatA(out, format.c_str(), wide, 2.5, static_cast<const void*>(small));
            break;
        default:
            FormatToBufferA(small, sizeof(small), format.c_str(), -1, 3u, "t");
            // A length below the array size shows that a terminator was stored inside the 16
            // bytes.
            EXPECT_LT(std::strlen(small), sizeof(small));
            break;
        }
        EXPECT_LT(out.size(), KYV_FORMAT_BUFFER_SIZE);
        std::u16string wout;
        // Each byte is widened to one unit without a code page, so the wide formatter gets the
        // same sequence of pieces.
        std::u16string wformat(format.begin(), format.end());
        FormatW(wout, wformat.c_str(), wide, 1, "n");
    }
}

} // namespace
