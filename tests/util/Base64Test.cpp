#include "Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Base64Encode, GroupsAndPadding)
{
    struct Case {
        const char* plain;
        const char* text;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_TRUE(Base64Encode(c.plain, std::strlen(c.plain), out));
        EXPECT_EQ(out, c.text);
    }
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    std::string out;
    Base64Encode(high, sizeof(high), out);
    EXPECT_EQ(out, "+/+/");
}

TEST(Base64Decode, TolerantDecoding)
{
    struct Case {
        const char* text;
        size_t capacity;
        bool ok;
        const char* plain; // when ok
    };
    const Case cases[] = {
        {"YWJj", 3, true, "abc"},
        {"YWJj", 2, false, nullptr},
        {"YW\r\nJj", 8, true, "abc"},
        {"Y W J j \xC3\xA9", 8, true, "abc"},
        {"YWJjZA", 8, true, "abc"}, // the incomplete last group is dropped
        {"YWI=", 8, true, "ab"},
        {"YQ==", 8, true, "a"},
        {"", 0, true, ""},
        {"Zm9vYmFy", 6, true, "foobar"},
    };
    for (const Case& c : cases) {
        char buf[16] = {};
        size_t length = c.capacity;
        EXPECT_EQ(Base64Decode(c.text, buf, length), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(length, std::strlen(c.plain)) << c.text;
            EXPECT_EQ(std::string(buf, length), c.plain) << c.text;
        } else {
            EXPECT_EQ(length, c.capacity) << "length untouched on failure";
        }
    }
}

TEST(Base64Decode, ManyPaddingCharactersNeverOverrun)
{
    // Every "=" lowers the padding counter; the bound must still hold when it
    // has gone below zero.
    char buf[8];
    std::memset(buf, '#', sizeof(buf));
    size_t length = 2;
    EXPECT_FALSE(Base64Decode("========================", buf, length));
    EXPECT_EQ(buf[2], '#');
    length = 2;
    EXPECT_FALSE(Base64Decode("YWJj====YWJj====YWJj", buf, length));
    EXPECT_EQ(buf[2], '#');
    length = 4;
    EXPECT_FALSE(Base64Decode("YQ==YQ==YQ==YQ==YQ==", buf, length));
    EXPECT_EQ(std::string(buf, 4), std::string("aaaa"));
    EXPECT_EQ(buf[4], '#');
}

} // namespace
