// String tables and resource ids: the file formats, first definition wins,
// the backslash rule, and the duration formats.
#include "HUDStringTable.h"

#include <gtest/gtest.h>

#include "HudTestBed.h"

namespace {

// The bed's own string table is dropped: each case loads what it reads.
class HUDStringTableTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so any tables m_Bed loads are already in place when
    // the reset drops them. A reset ahead of the bed would leave its keys in the way, because the
    // first definition of a key wins.
    HUDStringTableTest() { ResetHUDStringTables(); }
    CHudTestBed m_Bed;
};

TEST_F(HUDStringTableTest, StringsFromTheFile)
{
    // The text goes through two layers of escaping. The C++ literal turns \\n into a backslash and
    // an n, which is what the file holds, and the loader turns that pair into a line break.
    // IDS_BACKSLASH_N has two backslashes and an n in the file and comes out as one backslash and
    // an n.
    m_Bed.WriteFile("Strings.xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<Other><String id=\"IDS_IGNORED\" data=\"x\"/></Other>\n"
                    "<StringTable>\n"
                    "  <String id=\"IDS_EMPTY\"/>\n"
                    "  <String id=\"IDS_TWICE\" data=\"first\"/>\n"
                    "  <String id=\"IDS_TWICE\" data=\"second\"/>\n"
                    "  <String data=\"no id\"/>\n"
                    "  <Note id=\"IDS_NOTE\" data=\"other element\"/>\n"
                    "  <String id=\"IDS_LINES\" data=\"one\\ntwo\"/>\n"
                    "  <String id=\"IDS_BACKSLASH_N\" data=\"a\\\\nb\"/>\n"
                    "  <String id=\"IDS_TAB\" data=\"a\\tb\"/>\n"
                    "  <String id=\"IDS_END\" data=\"end\\\"/>\n"
                    "  <String id=\"IDS_ENTITY\" data=\"&lt;b&gt; &amp; \xE4\xB8\xAD\"/>\n"
                    "  <String id=\"IDS_BLANKS\" data=\"  two  spaces  \"/>\n"
                    "</StringTable>\n"
                    "<StringTable><String id=\"IDS_SECOND_ROOT\" data=\"x\"/></StringTable>\n");
    // An element without an id, an unknown element, a foreign root and a repeated key are passed
    // over; none of them fails the load.
    ASSERT_EQ(LoadStringTable("Strings.xml"), 1);
    struct Case {
        const char* key;
        std::u16string text;
    };
    const Case cases[] = {
        {"IDS_EMPTY", u""},
        {"IDS_TWICE", u"first"},
        {"IDS_LINES", u"one\ntwo"},
        {"IDS_BACKSLASH_N", u"a\\nb"},
        {"IDS_TAB", u"a\\tb"},
        {"IDS_END", u"end\\"},
        {"IDS_ENTITY", u"<b> & \u4e2d"},
        {"IDS_BLANKS", u"  two  spaces  "},
        {"IDS_NOTE", u""},
        {"IDS_IGNORED", u""},
        {"IDS_SECOND_ROOT", u""},
        {"IDS_NEVER_DEFINED", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetHUDString(c.key), c.text) << c.key;
    // Equal addresses show that missing keys share one lasting object. A caller may keep a pointer
    // to it, as the unit cache in the last case of this file does.
    EXPECT_EQ(&GetHUDString("IDS_NEVER_DEFINED"), &GetHUDString("IDS_OTHER_MISSING")) << "one empty text";
    EXPECT_EQ(GetHUDStringByKey(std::string("IDS_LINES")), u"one\ntwo");

    // A later load never replaces a key.
    m_Bed.WriteFile("More.xml", "<StringTable><String id=\"IDS_TWICE\" data=\"later\"/>"
                                "<String id=\"IDS_NEW\" data=\"new\"/></StringTable>");
    ASSERT_EQ(LoadStringTable("More.xml"), 1);
    EXPECT_EQ(GetHUDString("IDS_TWICE"), u"first");
    EXPECT_EQ(GetHUDString("IDS_NEW"), u"new");
}

TEST_F(HUDStringTableTest, FilesThatDoNotLoad)
{
    // The first file never closes its String element or finishes its root tag. The second is well
    // formed, but neither loader accepts its root.
    m_Bed.WriteFile("Broken.xml", "<StringTable><String id=\"A\" data=\"x\"></StringTable");
    m_Bed.WriteFile("NoRoot.xml", "<Strings><String id=\"A\" data=\"x\"/></Strings>");
    EXPECT_EQ(LoadStringTable("Broken.xml"), 0);
    EXPECT_EQ(LoadStringTable("NoRoot.xml"), 0);
    EXPECT_EQ(LoadStringTable("Missing.xml"), 0);
    EXPECT_EQ(LoadResIDTable("NoRoot.xml"), 0);
    // Both bad files define A, so the empty answer shows that a failed load leaves no key behind.
    EXPECT_EQ(GetHUDString("A"), u"");
}

TEST_F(HUDStringTableTest, ResourceIds)
{
    m_Bed.WriteFile("Ids.xml", "<ResIDTable>"
                               "<Int id=\"ID_PLAIN\" value=\"40\"/>"
                               "<Int id=\"ID_SUFFIX\" value=\"12abc\"/>"
                               "<Int id=\"ID_LETTERS\" value=\"abc\"/>"
                               "<Int id=\"ID_NEGATIVE\" value=\" -7\"/>"
                               "<Int id=\"ID_NO_VALUE\"/>"
                               "<Int id=\"ID_PLAIN\" value=\"41\"/>"
                               "<Int id=\"ID_HUGE\" value=\"99999999999\"/>"
                               "</ResIDTable>");
    ASSERT_EQ(LoadResIDTable("Ids.xml"), 1);
    // A value is read as a leading number: 12abc gives 12, abc gives 0, blanks before the sign are
    // skipped, and 99999999999 is held at the largest 32-bit int. A missing value gives -1, the
    // same as an unknown id. The second ID_PLAIN, with 41, is ignored.
    EXPECT_EQ(GetResID("ID_PLAIN"), 40);
    EXPECT_EQ(GetResID("ID_SUFFIX"), 12);
    EXPECT_EQ(GetResID("ID_LETTERS"), 0);
    EXPECT_EQ(GetResID("ID_NEGATIVE"), -7);
    EXPECT_EQ(GetResID("ID_NO_VALUE"), -1);
    EXPECT_EQ(GetResID("ID_HUGE"), 2147483647);
    EXPECT_EQ(GetResID("ID_MISSING"), -1);
}

TEST_F(HUDStringTableTest, UnescapeRule)
{
    struct Case {
        std::u16string in, out;
    };
    // A pair of backslashes becomes one and is used up, so the n after it stays a letter. A
    // backslash before any other character, or at the end, is kept.
    const Case cases[] = {
        {u"a\\nb", u"a\nb"}, {u"a\\\\nb", u"a\\nb"}, {u"\\t", u"\\t"},
        {u"x\\", u"x\\"},    {u"\\\\\\\\", u"\\\\"}, {u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string text = c.in;
        UnescapeHUDString(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(HUDStringTableTest, Durations)
{
    m_Bed.WriteFile("Units.xml", "<StringTable><String id=\"IDS_TIME_DAY\" data=\"d\"/>"
                                 "<String id=\"IDS_TIME_HOUR\" data=\"h\"/>"
                                 "<String id=\"IDS_TIME_MINUTE\" data=\"m\"/>"
                                 "<String id=\"IDS_TIME_SECOND\" data=\"s\"/></StringTable>");
    ASSERT_EQ(LoadStringTable("Units.xml"), 1);
    // 90061 seconds hold exactly one of each unit, so the place where a limit cuts is easy to see.
    const int64_t dhms = 86400 + 3600 + 60 + 1;
    struct Case {
        int64_t seconds;
        int32_t limit;
        std::u16string text;
    };
    // The limit counts the units written, and a unit of zero is skipped without using it up: 3 *
    // 86400 + 61 with limit 2 passes over the hours and gives 3d1m. Zero and negative durations
    // give an empty text.
    const Case byFlags[] = {
        {dhms, 2, u"1d1h"},       {dhms, 4, u"1d1h1m1s"}, {dhms, 1, u"1d"},   {3600, 1, u"1h"},
        {59, 1, u"59s"},          {0, 4, u""},            {-5, 4, u""},       {3 * 86400 + 61, 2, u"3d1m"},
        {7200 + 5, 1, u"2h"},     {7200 + 5, 2, u"2h5s"}, {120, 0, u"2m"},
    };
    // The same text is passed to each call without being cleared, so a call has to replace what
    // the one before it left.
    std::u16string out = u"old";
    for (const Case& c : byFlags)
        EXPECT_EQ(FormatDurationByFlags(out, c.seconds, c.limit), c.text) << c.seconds << " limit " << c.limit;
    // Here the number names the last unit allowed, not how many are written: 1 stops at hours, 2
    // at minutes, 3 at seconds. So 61 seconds at level 2 lose their one second and read 1m.
    const Case byLevel[] = {{dhms, 1, u"1d1h"}, {dhms, 3, u"1d1h1m1s"}, {dhms, -1, u""}, {61, 2, u"1m"}};
    for (const Case& c : byLevel)
        EXPECT_EQ(FormatDuration(out, c.seconds, c.limit), c.text) << c.seconds << " level " << c.limit;
}

TEST_F(HUDStringTableTest, LongUnitTextsAreCut)
{
    const std::string unit(600, 'u');
    m_Bed.WriteFile("Long.xml", "<StringTable><String id=\"IDS_LONG\" data=\"" + unit + "\"/></StringTable>");
    ASSERT_EQ(LoadStringTable("Long.xml"), 1);
    std::u16string out;
    // All four units use the same key, so it does not matter which one is picked. Five seconds
    // give one digit, which leaves room for 258 of the 600 unit characters.
    FormatDurationEx(out, 5, 4, "IDS_LONG", "IDS_LONG", "IDS_LONG", "IDS_LONG");
    EXPECT_EQ(out, u"5" + std::u16string(258, u'u')) << "the 260-unit buffer: 259 units";
}

TEST_F(HUDStringTableTest, UnitCacheIsTakenOnFirstUse)
{
    std::u16string out;
    // 90 seconds are 1 minute and 30 seconds; with both unit texts empty, the numbers 1 and 30 run
    // together.
    EXPECT_EQ(FormatDuration(out, 90, 3), u"130") << "no unit texts yet: numbers alone";
    m_Bed.WriteFile("Units.xml", "<StringTable><String id=\"IDS_TIME_SECOND\" data=\"s\"/></StringTable>");
    ASSERT_EQ(LoadStringTable("Units.xml"), 1);
    EXPECT_EQ(FormatDuration(out, 90, 3), u"130") << "the cache still points at the empty text";
    // This function sees the new text for seconds, while FormatDuration keeps what it found on its
    // first call. String tables therefore have to be loaded before FormatDuration is first used.
    EXPECT_EQ(FormatDurationByFlags(out, 90, 3), u"130s");
}

} // namespace
