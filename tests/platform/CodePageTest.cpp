// Code page 936 and UTF-8 with the system's length conventions.
#include <gtest/gtest.h>

#include "kyvwin.h"

#include <string>

namespace {

// Checks conversion of GBK and UTF-8 text to and from UTF-16 through MultiByteToWideChar and
// WideCharToMultiByte. The parameterised test runs each GbkCase both ways, asking for the size
// before converting; the plain tests cover terminated input, short output, malformed text and bad
// arguments. A call returns the units needed or written, or 0 on failure. The reason is kept in
// the shared last error, so it has to be read before another call can change it.
struct GbkCase {
    const char* name;
    std::string gbk;
    std::u16string wide;
};

class GbkRoundTrip : public ::testing::TestWithParam<GbkCase> {};

TEST_P(GbkRoundTrip, BothWaysWithSizeQueries)
{
    const GbkCase& c = GetParam();
    const int n = int(c.gbk.size());
    // Both pages get the same expectations, so CP_ACP has to act as 936 whatever the host's
    // locale.
    for (UINT page : {CP_ACP, 936u}) {
        ASSERT_EQ(MultiByteToWideChar(page, 0, c.gbk.data(), n, nullptr, 0), int(c.wide.size()));
        char16_t wide[32] = {};
        ASSERT_EQ(MultiByteToWideChar(page, MB_COMPOSITE, c.gbk.data(), n, wide, 32), int(c.wide.size()));
        EXPECT_EQ(std::u16string(wide, c.wide.size()), c.wide);

        const int m = int(c.wide.size());
        ASSERT_EQ(WideCharToMultiByte(page, 0, c.wide.data(), m, nullptr, 0, nullptr, nullptr), n);
        char back[32] = {};
        // Starts as TRUE so that the check below proves the call cleared it.
        BOOL used = TRUE;
        ASSERT_EQ(WideCharToMultiByte(page, 0, c.wide.data(), m, back, 32, nullptr, &used), n);
        EXPECT_EQ(std::string(back, size_t(n)), c.gbk);
        EXPECT_FALSE(used);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GbkRoundTrip,
    ::testing::Values(GbkCase{"Chinese", "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
                      GbkCase{"Greeting", "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
                      GbkCase{"Mixed", "\xBD\xC7\xC9\xAB" "ABC", u"\u89D2\u8272ABC"},
                      GbkCase{"Euro", "\x80", u"\u20AC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, TerminatedInputCountsTheNul)
{
    const char* text = "\xD3\xCE\xCF\xB7"; // two characters
    // A length of -1 takes in the terminator: two characters and the NUL make 3.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0), 3);
    char16_t wide[3] = {1, 1, 1};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 3), 3);
    EXPECT_EQ(wide[0], u'\u6E38');
    EXPECT_EQ(wide[2], u'\0');

    // Each character needs three UTF-8 bytes, so 2 x 3 + 1 = 7.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr), 7);
    char utf8[7];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, 7, nullptr, nullptr), 7);
    EXPECT_STREQ(utf8, "\xE6\xB8\xB8\xE6\x88\x8F");
}

TEST(CodePage, SmallOutputFailsWithoutWritingPastIt)
{
    char16_t wide[4] = {0x1111, 0x1111, 0x1111, 0x1111};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xD0\xCE\xC4", 4, wide, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[1], 0x1111);

    char narrow[4] = {'x', 'x', 'x', 'x'};
    // The text needs four bytes and only three are offered, so the call fails; narrow[3], just
    // past the stated size, must keep its filler.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4E2D\u6587", 2, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(narrow[3], 'x');
}

TEST(CodePage, InvalidInputIsReplacedOrRefused)
{
    // A lead byte cut off at the end, and a byte that starts no character.
    const char bad[] = "A\xFF" "B\xD6";
    char16_t wide[8] = {};
    ASSERT_EQ(MultiByteToWideChar(936, 0, bad, 4, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide, 4), u"A?B?");
    EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bad, 4, wide, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    // Malformed UTF-8: a stray continuation byte and a cut sequence.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\x80z\xE4\xB8", 5, wide, 8), 4);
    // The cut sequence E4 B8 becomes one U+FFFD, not two, so five bytes give four units.
    EXPECT_EQ(std::u16string(wide, 4), u"a\uFFFDz\uFFFD");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, wide, 8), 0);

    // No GBK form: the default character, and the flag says so.
    const char16_t lone[] = {u'A', 0xD800, u'\u0E01', 0xD83D, 0xDE00};
    char narrow[16] = {};
    BOOL used = FALSE;
    // Five units give four bytes: A, then one question mark each for the lone 0xD800, for U+0E01,
    // and for the pair D83D DE00, which counts as one character.
    ASSERT_EQ(WideCharToMultiByte(936, 0, lone, 5, narrow, 16, nullptr, &used), 4);
    EXPECT_STREQ(narrow, "A???");
    EXPECT_TRUE(used);
    // An unpaired surrogate in UTF-8 output.
    char utf8[8] = {};
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, utf8, 8, nullptr, nullptr), 4);
    EXPECT_STREQ(utf8, "A\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 2, utf8, 8, nullptr, nullptr), 0);
}

TEST(CodePage, BadArgumentsFail)
{
    char16_t wide[4];
    EXPECT_EQ(MultiByteToWideChar(936, 0, "a", 0, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, nullptr, 1, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, "a", -2, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Code page 936 accepts this flag in the round trip above; UTF-8 refuses it.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_COMPOSITE, "a", 1, wide, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    BOOL used;
    char out[4];
    // UTF-8 output does not allow asking for the default character flag, so passing a pointer for
    // it is an error.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 4, nullptr, &used), 0);
}

} // namespace
