/*
 * Checks how an effect property's text is read as its first integer, and what a newly constructed
 * key record holds. Prop builds a zeroed record around a given text for the two parsing tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "FxRecords.h"

namespace {

FxPropRecord Prop(const std::string& text)
{
    FxPropRecord prop;
    std::memset(&prop, 0, sizeof(prop));
    std::strcpy(prop.m_szName, "IsGore");
    // Adds no terminator: shorter text ends at the zeroes from the memset, while text of the full
    // size leaves the field unterminated, as the second test needs.
    std::memcpy(prop.m_szText, text.data(), std::min(text.size(), sizeof(prop.m_szText)));
    return prop;
}

TEST(FxRecordsTest, GetFirstInt)
{
    // Leading commas are skipped first, then white space, so ",,7" gives 7 but "  ,5" gives 0. A
    // sign must touch its digits, and values out of range clamp to the int32_t limits.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"12,34", 12},       {",,7", 7},   {" -3,1", -3},   {"+5", 5},       {"2.9", 2},
        {"abc", 0},          {"  ,5", 0},  {"", 0},         {",,,", 0},      {"\t\n\v\f\r 8", 8},
        {"- 4", 0},          {"+-4", 0},   {"7 ,1", 7},     {"007", 7},      {"2147483647", 2147483647},
        {"2147483648", 2147483647},        {"-2147483648", INT32_MIN},        {"-99999999999999999999", INT32_MIN},
        {"99999999999999999999999", 2147483647},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Prop(c.text).GetFirstInt(), c.value) << '"' << c.text << '"';
}

TEST(FxRecordsTest, UnterminatedValueStopsAtItsEnd)
{
    FxPropRecord prop = Prop(std::string(FxPropRecord::kValueSize, '1'));
    prop.m_nType = 0x32323232; // what follows in memory is no part of the text
    EXPECT_EQ(prop.GetFirstInt(), INT32_MAX);
    // The 3 sits in the field's last byte, so the scan has to reach the very end.
    prop = Prop(std::string(FxPropRecord::kValueSize - 1, ',') + "3");
    EXPECT_EQ(prop.GetFirstInt(), 3);
}

TEST(FxRecordsTest, NewKeysHoldTheBaseDefaults)
{
    // Keys are made as the group loader makes them: one array over memory
    // that held something else.
    alignas(FxKeyRecord) unsigned char memory[3 * sizeof(FxKeyRecord)];
    // A non-zero pattern, so that a member the constructor leaves unset does not pass for a zero
    // default.
    std::memset(memory, 0xA5, sizeof(memory));
    FxKeyRecord* keys = new (memory) FxKeyRecord[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(keys[i].m_fMaxStartOffset, 0.0f);
        EXPECT_FALSE(keys[i].m_bRandomStartOffset);
        EXPECT_TRUE(keys[i].m_bSmoothShutDown);
        EXPECT_EQ(keys[i].m_nDetailLevel, 0);
        EXPECT_EQ(keys[i].m_fStartOffsetInterval, 0.0f);
        EXPECT_FALSE(keys[i].m_bGore);
        EXPECT_FALSE(keys[i].m_bDisableAtDist);
        EXPECT_EQ(keys[i].m_fVisibleDistance, 0.0f);
    }
}

} // namespace
