// The property map: typed entries whose type never changes, setters that
// report whether they overwrote, and reads that never leave the value.
#include "HUDPropertyMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises a map from names to typed values, and the value type beneath it, without any window or
// engine. An entry gets its type when it is first set and keeps it until it is removed, so later
// setters either overwrite or are refused, and reads through another type are limited to the bytes
// stored. Each test builds a map of its own.
TEST(HUDPropertyMap, SettersAddOverwriteOrRefuse)
{
    CHUDPropertyMap map;
    EXPECT_FALSE(map.SetInt("Sound_Show", 12)) << "added: false";
    EXPECT_TRUE(map.SetInt("Sound_Show", 13));
    int32_t number = 0;
    EXPECT_TRUE(map.GetInt("Sound_Show", number));
    EXPECT_EQ(number, 13);

    // A setter returns false both for a new entry and for a refusal, so the result alone does not
    // tell them apart. Reading 13 back shows that this was a refusal.
    EXPECT_FALSE(map.SetBool("Sound_Show", 1)) << "an integer entry refuses a boolean";
    EXPECT_TRUE(map.GetInt("Sound_Show", number));
    EXPECT_EQ(number, 13);

    EXPECT_FALSE(map.SetString("Name", "first"));
    EXPECT_TRUE(map.SetString("Name", std::string("second")));
    std::string text;
    EXPECT_TRUE(map.GetString("Name", text));
    EXPECT_EQ(text, "second");
    EXPECT_FALSE(map.SetFloat("Name", 1.5f));

    EXPECT_FALSE(map.SetFloat("Scale", 0.5f));
    EXPECT_TRUE(map.SetFloat("Scale", 2.5f));
    float real = 0;
    EXPECT_TRUE(map.GetFloat("Scale", real));
    EXPECT_EQ(real, 2.5f);
}

TEST(HUDPropertyMap, MissingNamesLeaveTheOutputs)
{
    CHUDPropertyMap map;
    // Starts from a value no getter would produce by default, so an output cleared on a failed
    // read would show.
    uint8_t flag = 7;
    EXPECT_FALSE(map.GetBool("LGS", flag));
    EXPECT_EQ(flag, 7);
    int32_t number = -3;
    EXPECT_FALSE(map.GetInt("LGS", number));
    EXPECT_EQ(number, -3);
    std::string text = "kept";
    EXPECT_FALSE(map.GetString("LGS", text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(map.Find("LGS"), nullptr);
}

TEST(HUDPropertyMap, RemoveAndAddAgainWithAnotherType)
{
    CHUDPropertyMap map;
    map.SetInt("X", 4);
    ASSERT_NE(map.Find("X"), nullptr);
    EXPECT_EQ(map.Find("X")->type, HUDPropertyValue::kInt);
    map.Remove("X");
    EXPECT_EQ(map.Find("X"), nullptr);
    // Removing a name that is already gone is allowed and does nothing.
    map.Remove("X");
    // False means added here: after the removal the name is free to take another type.
    EXPECT_FALSE(map.SetString("X", "now text"));
    EXPECT_EQ(map.Find("X")->type, HUDPropertyValue::kString);
    EXPECT_EQ(map.Find("x"), nullptr) << "names are case-sensitive";
}

TEST(HUDPropertyMap, CrossTypeReadsStayInsideTheValue)
{
    CHUDPropertyMap map;
    map.SetInt("Int", 0x12345678);
    map.SetFloat("Float", 1.0f);
    map.SetBool("Bool", 5 != 0);
    map.SetString("Text", "abc");

    uint8_t flag = 0;
    EXPECT_TRUE(map.GetBool("Int", flag));
    EXPECT_EQ(flag, 0x78) << "the integer's lowest byte";
    int32_t number = 0;
    EXPECT_TRUE(map.GetInt("Float", number));
    EXPECT_EQ(uint32_t(number), 0x3F800000u) << "the float's bit pattern";
    // All bits are set beforehand, so the result 1 shows that the upper three bytes are cleared
    // and not left as they were.
    number = -1;
    EXPECT_TRUE(map.GetInt("Bool", number));
    EXPECT_EQ(number, 1) << "one stored byte, nothing read beyond it";
    EXPECT_TRUE(map.GetBool("Bool", flag));
    EXPECT_EQ(flag, 1);
    // Text and numbers do not convert in either direction; the read fails and leaves the output
    // alone.
    EXPECT_FALSE(map.GetInt("Text", number));
    std::string text = "kept";
    EXPECT_FALSE(map.GetString("Int", text));
    EXPECT_EQ(text, "kept");
}

TEST(HUDPropertyMap, ValuesFreeByType)
{
    HUDPropertyValue value;
    value.Make(HUDPropertyValue::kString);
    EXPECT_TRUE(value.SetString("x"));
    // Make has fixed the type as a string, so an integer is refused even on a bare value outside a
    // map.
    EXPECT_FALSE(value.SetInt(1));
    value.Free();
    EXPECT_EQ(value.type, HUDPropertyValue::kNone);
    EXPECT_EQ(value.value, nullptr);
    CHUDPropertyMap map;
    map.SetString("a", "1");
    map.SetInt("b", 2);
    map.Destroy();
    EXPECT_EQ(map.Find("a"), nullptr);
}

} // namespace
