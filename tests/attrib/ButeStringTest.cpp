// The parser's text type.
#include <gtest/gtest.h>

#include <cstring>

#include "CButeString.h"

namespace {

// Capacity 0 means there is no block, yet c_str still returns a readable empty text.
// Assign(nullptr) gives up the block that held "abc", and assigning "" afterwards allocates none.
TEST(ButeString, EmptyTextOwnsNoBlock)
{
    CButeString s;
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.GetCapacity(), 0u);
    s = "abc";
    EXPECT_EQ(s.GetLength(), 3u);
    s.Assign(nullptr);
    EXPECT_EQ(s.GetCapacity(), 0u);
    s = "";
    EXPECT_EQ(s.GetCapacity(), 0u);
}

// The source here lies inside the string's own block, so it has to be copied before that block is
// freed or overwritten. Offset 6 of "hello world" is the "w", which leaves "world".
TEST(ButeString, AssignFromItsOwnCharacters)
{
    CButeString s("hello world");
    s.Assign(s.c_str() + 6);
    EXPECT_STREQ(s.c_str(), "world");
    CButeString t(s);
    const CButeString& same = t; // assigned to itself through another name
    t = same;
    EXPECT_STREQ(t.c_str(), "world");
}

// The argument is a capacity that includes the terminator, not a length: 4 keeps "abc" and its
// zero byte, and 0 gives up the block.
TEST(ButeString, TruncateKeepsCapacityLessOne)
{
    CButeString s("abcdef");
    s.Truncate(4);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.GetLength(), 3u);
    EXPECT_EQ(s.GetCapacity(), 4u);
    s.Truncate(0);
    EXPECT_EQ(s.GetCapacity(), 0u);
}

TEST(ButeString, BufferReservesOneMore)
{
    CButeString s;
    char* buffer = s.GetBuffer(5);
    ASSERT_NE(buffer, nullptr);
    EXPECT_GE(s.GetCapacity(), 6u);
    // Six bytes are the five digits and the terminator, which takes the extra place that
    // GetBuffer(5) reserves.
    std::memcpy(buffer, "12345", 6);
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 5u);
    EXPECT_STREQ(s.c_str(), "12345");
}

// Replaced text is not searched again, so turning "-" into "--" ends after three replacements
// although the new text contains the old.
TEST(ButeString, ReplaceCountsEveryOccurrence)
{
    CButeString s("a-b-c-");
    EXPECT_EQ(s.Replace("-", "--"), 3);
    EXPECT_STREQ(s.c_str(), "a--b--c--");
    EXPECT_EQ(s.Replace("x", "y"), 0);
    EXPECT_EQ(s.Replace("--", ""), 3);
    EXPECT_STREQ(s.c_str(), "abc");
}

TEST(ButeString, FormatUnderstandsTheOldPrefixes)
{
    struct Case {
        std::string expected;
        std::string got;
    };
    CButeString s;
    const CButeString name("Path");
    // All rows share s. The comma operator formats first and then copies the result into a
    // std::string, and a braced list is evaluated left to right, so each row keeps its own text.
    const Case cases[] = {
        {"Path3", (s.Format("%s%d", name, 3), std::string(s.c_str()))},
        {"a|5|1099511627776", (s.Format("%Fs|%Nd|%I64d", "a", 5, int64_t(1) << 40), std::string(s.c_str()))},
        {"  1.50|x", (s.Format("%6.2Lf|%hs", 1.5, "x"), std::string(s.c_str()))},
        // A conversion without its argument stays text, never reads memory.
        {"7 %s", (s.Format("%d %s", 7), std::string(s.c_str()))},
        {"Game\\Attributes//SoundButes.txt",
         (s.Format("Game\\%s", "Attributes//SoundButes.txt"), std::string(s.c_str()))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(s.Format("%d", 12345), 5);
}

} // namespace
