/*
 * Checks the text helpers: digest and cipher, splitting, replacing, escaping, path parts, code
 * page conversion, comparison, cutting to a field, random ranges, colour unpacking and number
 * parsing. Most tests walk a table of inputs with exact results, and the others call the helpers
 * in sequence on one variable, where the content left by one call is part of the next check. The
 * random test depends on call order, because its expected values follow from the seed and the
 * number of draws made since.
 */
#include "KyvNarrowText.h"
#include "KyvText.h"

#include "kyvwin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Padding adds one marker byte and an 8-byte length, so 56 bytes of text need 56 + 1 + 8 = 65
// bytes, one more than a 64-byte block. A text of 64 bytes fills its block, and all its padding
// goes into the next one.
TEST(Md5Hex, Rfc1321Vectors)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // 56 and 64 bytes: the padding crosses into a second block.
        {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
        {std::string(64, 'x'), "c1bb4f81d892b2d57947682aeb252456"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.input.data(), c.input.size()), c.digest) << c.input;

    // Fed in pieces, the same digest.
    Md5Context ctx;
    const std::string text = "message digest";
    // One byte per call makes the context hold a partial block between updates. The digest has to
    // depend on the bytes alone, not on how they were divided among the calls.
    for (char ch : text)
        ctx.Update(&ch, 1);
    uint8_t digest[16];
    ctx.Final(digest);
    // The first and last bytes are those of the "message digest" row above, f9 and d0.
    EXPECT_EQ(digest[0], 0xf9);
    EXPECT_EQ(digest[15], 0xd0);
}

// The cipher works in place by XOR with a keystream made from the key, so the length stays the
// same and a second pass with the same key restores the text.
TEST(Rc4CryptText, KnownKeystreamAndRoundTrip)
{
    // The classic test vector: key "Key", plain text "Plaintext".
    uint8_t data[] = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    ASSERT_TRUE(Rc4CryptText("Key", data, sizeof(data)));
    const uint8_t want[] = {0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3};
    EXPECT_EQ(0, std::memcmp(data, want, sizeof(want)));
    // Every call starts a fresh key schedule, so the same call deciphers.
    ASSERT_TRUE(Rc4CryptText("Key", data, sizeof(data)));
    EXPECT_EQ(0, std::memcmp(data, "Plaintext", 9));

    EXPECT_FALSE(Rc4CryptText("Key", nullptr, 4));
    // An empty key has no key schedule: refused, data untouched.
    EXPECT_FALSE(Rc4CryptText("", data, sizeof(data)));
    EXPECT_EQ(0, std::memcmp(data, "Plaintext", 9));
}

// The splitters differ in two ways: whether they add to the output or replace it, and whether they
// keep empty fields. Callers depend on both, so one cannot be swapped for another.
TEST(Split, FieldsAsEachSplitterDefinesThem)
{
    Strings out;
    EXPECT_EQ(SplitByChar("", out, ','), 1);
    EXPECT_EQ(out, Strings{""});
    out = {"kept"};
    // Fields are appended, and the result is the size of the whole vector, not the number of new
    // fields: "kept" plus "a" and the empty field after the comma make 3.
    EXPECT_EQ(SplitByChar("a,", out, ','), 3);
    EXPECT_EQ(out, (Strings{"kept", "a", ""}));
    out.clear();
    SplitByChar("a,,b", out, ',');
    EXPECT_EQ(out, (Strings{"a", "", "b"}));

    out.clear();
    // Each character of the second argument is a separator by itself, and empty fields are
    // dropped, so ", " between two words does not leave a gap.
    SplitByDelimiters(" a, b,,c ", " ,", out);
    EXPECT_EQ(out, (Strings{"a", "b", "c"}));

    out.clear();
    // Here the separator is the whole string "||", and the empty field after the last one is kept.
    SplitByString("x||y||", "||", out);
    EXPECT_EQ(out, (Strings{"x", "y", ""}));
    out.clear();
    SplitByString("whole", "||", out);
    EXPECT_EQ(out, Strings{"whole"});
    // A null text adds nothing, so the one element from the call before is still there.
    SplitByString(nullptr, "||", out);
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    // An empty separator can never advance the search, so the whole text becomes one field.
    SplitByString("a,b", "", out);
    EXPECT_EQ(out, Strings{"a,b"});

    std::vector<std::u16string> wide = {u"old"};
    // The wide splitters replace the old content of the vector. This one also drops empty fields,
    // so ";;a;;" leaves just "a".
    SplitWideByChar(u";;a;;", wide, u';');
    EXPECT_EQ(wide, std::vector<std::u16string>{u"a"});
    SplitWide(wide, u"x;y", u';');
    EXPECT_EQ(wide, (std::vector<std::u16string>{u"x", u"y"}));
}

// The search goes on after the inserted text. With "a" replaced by "aa", searching the replacement
// again would find a new "a" each time and never end.
TEST(ReplaceAll, NeverSearchesItsOwnReplacement)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* want;
    };
    const Case cases[] = {
        {"aa", "a", "aa", "aaaa"},
        {"abcabc", "bc", "", "aa"},
        {"x", "", "y", "x"}, // an empty pattern changes nothing
        {"%s%s", "%s", "%d", "%d%d"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ReplaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.want);
    }
}

// The ampersand has to be replaced first. Done later, it would change the "&lt;" already made from
// "<" into "&amp;lt;". Text that is already escaped is escaped again, so "&amp;" becomes
// "&amp;amp;".
TEST(XmlEscape, FivePairsAmpersandFirst)
{
    std::string text = "<a href=\"x\">&amp;'</a>";
    XmlEscape(text);
    EXPECT_EQ(text, "&lt;a href=&quot;x&quot;&gt;&amp;amp;&apos;&lt;/a&gt;");
}

// The directory keeps its closing separator, so directory and name joined give the path again.
// Both calls return true even when their part is empty. Looking for the name as text would find
// the first "data" in "data\\data" and give an empty directory, so the cut has to be made by
// position.
TEST(FileNameParts, LastSeparatorOfEitherKind)
{
    struct Case {
        const char* path;
        const char* name;
        const char* directory;
    };
    const Case cases[] = {
        {"data/maps\\town.bmp", "town.bmp", "data/maps\\"},
        {"a\\b/c", "c", "a\\b/"},
        {"plain", "plain", ""},
        {"dir\\", "", "dir\\"},
        // The name also occurs earlier in the path: the directory is still whole.
        {"data\\data", "data", "data\\"},
    };
    for (const Case& c : cases) {
        std::string name, dir;
        EXPECT_TRUE(GetFileNamePart(c.path, name));
        EXPECT_TRUE(GetDirectoryPart(c.path, dir));
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(dir, c.directory) << c.path;
    }
}

// The conversions between narrow and wide return 1 for success, not a length, and replace the old
// content of the output. An empty or null input also succeeds and gives an empty text.
TEST(Conversions, CodePagesAndUtf8)
{
    const char gbk[] = "\xD6\xD0\xCE\xC4"; // 中文
    const char utf8[] = "\xE4\xB8\xAD\xE6\x96\x87";
    std::u16string wide = u"stale";
    EXPECT_EQ(MultiByteToWide(gbk, wide, false), 1);
    EXPECT_EQ(wide, u"\x4E2D\x6587");
    EXPECT_EQ(MultiByteToWide(utf8, wide, true), 1);
    EXPECT_EQ(wide, u"\x4E2D\x6587");
    EXPECT_EQ(MultiByteToWide("", wide, false), 1);
    EXPECT_EQ(wide, u"");
    EXPECT_EQ(MultiByteToWide(nullptr, wide, true), 1);
    EXPECT_EQ(wide, u"");

    std::string narrow;
    EXPECT_EQ(WideToMultiByte(u"\x4E2D\x6587", narrow, false), 1);
    EXPECT_EQ(narrow, gbk);
    EXPECT_EQ(WStringToMultiByte(std::u16string(u"\x4E2D\x6587"), narrow, true), 1);
    EXPECT_EQ(narrow, utf8);

    // Malformed input never overruns: bad UTF-8 and a cut GBK character.
    EXPECT_EQ(MultiByteToWide("a\xC3", wide, true), 1);
    EXPECT_EQ(wide, u"a\xFFFD");
    EXPECT_EQ(MultiByteToWide("a\xD6", wide, false), 1);
    EXPECT_EQ(wide, u"a?");
    // A character outside GBK and an unpaired surrogate.
    EXPECT_EQ(WideToMultiByte(u"x\xD800y", narrow, true), 1);
    EXPECT_EQ(narrow, "x\xEF\xBF\xBDy");

    std::string text = gbk;
    // These in-place conversions return the byte count with the terminator: 6 bytes of UTF-8 plus
    // 1 is 7, and 4 bytes of GBK plus 1 is 5.
    EXPECT_EQ(AnsiToUtf8(text), 7);
    EXPECT_EQ(text, utf8);
    EXPECT_EQ(Utf8ToAnsi(text), 5);
    EXPECT_EQ(text, gbk);
    EXPECT_EQ(AnsiToUtf8InPlace(text), 7);

    EXPECT_EQ(FirstCharToWide(gbk, false), u'\x4E2D');
    EXPECT_EQ(FirstCharToWide("", false), 0);
    // A text that starts with a single-byte letter gives 0, the same answer as an empty text.
    EXPECT_EQ(FirstCharToWide("ab", false), 0);

    // The bytes FE FF are not taken as a byte order mark. Each turns into a question mark, and the
    // text after them is kept.
    EXPECT_EQ(AnsiToWideNoBom(std::string("\xFE\xFF") + "x"), u"??x");
    EXPECT_EQ(AnsiToWideNoBom("ab"), u"ab");
}

// The result is 0 when the first text sorts before the second, 1 when they are equal and 2 when it
// sorts after, so 0 does not mean equal as it does with strcmp. The wide order is not by code
// value: "a" comes before "A" although its code is higher. A null first text gives 2.
TEST(CompareText, OrderEqualAfter)
{
    EXPECT_EQ(CompareTextW(u"apple", u"banana"), 0);
    EXPECT_EQ(CompareTextW(u"same", u"same"), 1);
    EXPECT_EQ(CompareTextW(u"b", u"a"), 2);
    EXPECT_EQ(CompareTextW(u"Apple", u"banana"), 0);
    EXPECT_EQ(CompareTextW(u"a", u"A"), 0);
    EXPECT_EQ(CompareTextW(u"ab", u"a"), 2);
    EXPECT_EQ(CompareTextA("abc", "abd"), 0);
    EXPECT_EQ(CompareTextA(nullptr, "x"), 2);
}

TEST(CompareText, NoCaseFoldsOnlyAsciiLetters)
{
    struct Case {
        const char* a;
        const char* b;
        size_t n;     // SIZE_MAX: the whole texts
        int expected; // the sign
    } cases[] = {
        {"DamageType", "damagetype", SIZE_MAX, 0},
        {"abc", "ABD", SIZE_MAX, -1},
        {"ab", "a", SIZE_MAX, 1},
        {"", "", SIZE_MAX, 0},
        {"_", "A", SIZE_MAX, -1}, // letters fold to lower case, and '_' sorts before 'a'
        {"\xC4\xE3", "\xC4\xC3", SIZE_MAX, 1}, // bytes above 0x7F are compared as they stand
        {"\xC4", "\xE4", SIZE_MAX, -1},
        {"ModelX", "MODELy", 5, 0},
        {"Mode", "MODEL", 5, -1},
    };
    for (const Case& c : cases) {
        const int result = c.n == SIZE_MAX ? CompareNoCase(c.a, c.b) : CompareNoCaseN(c.a, c.b, c.n);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before the
        // comparison.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " / " << c.b;
    }
}

// The fit length is the largest number of bytes within the limit that does not split a character.
// With limit 3 the first GBK character would be cut after its lead byte, so the answer is 2. The
// literal is in two parts because "c" is a hex digit and would otherwise be read as part of the
// \xC4 escape.
TEST(CutText, FieldsEndOnACharacterBoundary)
{
    // "ab" then two GBK characters (4 bytes) then "c".
    const std::string ansi = "ab\xD6\xD0\xCE\xC4"
                             "c";
    struct Case {
        size_t limit;
        size_t ansiFit;
    } ansiCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 4}, {6, 6}, {7, 7}, {100, 7}};
    for (const auto& c : ansiCases)
        EXPECT_EQ(AnsiFitLength(ansi.data(), ansi.size(), c.limit), c.ansiFit) << c.limit;
    // A lead byte that ends the text counts as one byte.
    EXPECT_EQ(AnsiFitLength("a\xD6", 2, 1), 1u);

    // "a", a 2-byte, a 3-byte and a 4-byte UTF-8 character.
    const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    // The characters end at bytes 1, 3, 6 and 10, so each limit falls back to the nearest of
    // these: 9 gives 6, as the 4-byte character needs all of 10.
    struct Case8 {
        size_t limit;
        size_t fit;
    } utf8Cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}};
    for (const auto& c : utf8Cases)
        EXPECT_EQ(Utf8FitLength(utf8.data(), utf8.size(), c.limit), c.fit) << c.limit;

    // A field of 6 bytes takes at most 5: the second character would end at
    // byte 6, so it stays out and the rest of the field is zero.
    char field[6];
    // The fill shows that the copy also clears the bytes it does not need.
    std::memset(field, 'x', sizeof(field));
    CopyAnsiField(field, sizeof(field), ansi);
    EXPECT_EQ(std::string(field, sizeof(field)), std::string("ab\xD6\xD0\0\0", 6));
    CopyAnsiField(field, sizeof(field), std::string("abcdefgh"));
    EXPECT_EQ(std::string(field, sizeof(field)), std::string("abcde\0", 6));
    // A null source leaves the whole field zero, even with a length of 3 given.
    CopyAnsiField(field, sizeof(field), nullptr, 3);
    EXPECT_EQ(std::string(field, sizeof(field)), std::string(6, '\0'));
}

TEST(Random, RangesOfTheRunTimeGenerator)
{
    win_srand(1);
    // The run-time's first values after seed 1: 41, 18467, 6334.
    EXPECT_EQ(RandomInt(0, 99), 41);
    // The draw is reduced by the size of the range, both ends included: 18467 modulo 100 is 67.
    EXPECT_EQ(RandomInt(0, 99), 67);
    EXPECT_EQ(RandomInt(10, 10), 10);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(RandomInt(5, 5), 5);
    // An empty range picks an end by the low bit instead of dividing by 0.
    win_srand(1);
    // The size 4 - 5 + 1 is 0, so the modulo cannot be used.
    EXPECT_EQ(RandomInt(5, 4), 5);       // 41 is odd
    EXPECT_EQ(RandomRange(5, 4, false), 5); // 18467 is odd
    for (int i = 0; i < 200; ++i) {
        int v = RandomRange(-3, 3, false);
        EXPECT_GE(v, -3);
        EXPECT_LE(v, 3);
        float f = RandomFloat(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    // The widest range does not overflow.
    int wide = RandomInt(INT32_MIN, INT32_MAX - 1);
    (void)wide;
    EXPECT_EQ(RandomRangeReseeded(7, 7, true), 7);
}

// The 5-bit fields are shifted left by 3 and the 6-bit field by 2, so full fields give 31 * 8 =
// 248 and 63 * 4 = 252, not 255. In 0x0841 the fields are 1, 2 and 1, and each gives 8.
TEST(Rgb565ToVector, ComponentsAtTheTopOfEachByte)
{
    float v[3];
    Rgb565ToVector(0xFFFF, v);
    EXPECT_EQ(v[0], 248.0f);
    EXPECT_EQ(v[1], 252.0f);
    EXPECT_EQ(v[2], 248.0f);
    Rgb565ToVector(0x0841, v); // 00001 000010 00001
    EXPECT_EQ(v[0], 8.0f);
    EXPECT_EQ(v[1], 8.0f);
    EXPECT_EQ(v[2], 8.0f);
}

// Leading white space and one sign are accepted, then digits up to the first other character. A
// space after the sign ends the number, so "- 3" is 0. Values outside the range stop at its ends.
// The lowest int is written as -2147483647 - 1 because 2147483648 does not fit in an int.
TEST(WideToInt, AsTheRunTimeReadsIt)
{
    struct Case {
        const char16_t* text;
        int value;
    };
    const Case cases[] = {
        {u"42", 42},          {u"  -17abc", -17},        {u"+8", 8},
        {u"\t\n 5", 5},       {u"abc", 0},               {u"", 0},
        {u"- 3", 0},          {u"2147483647", 2147483647}, {u"2147483648", 2147483647},
        {u"-2147483648", -2147483647 - 1}, {u"-99999999999999999999", -2147483647 - 1},
        {u"\u4e2d12", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_wtoi(c.text), c.value);
    EXPECT_EQ(_wtoi(nullptr), 0);
}

} // namespace
