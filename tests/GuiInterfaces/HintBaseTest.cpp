// The hint base: its line makers against an echo string table, the tip
// assembly and the grade colours.
#include <gtest/gtest.h>

#include "GuiServices.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HintBase.h"
#include "SlotObject.h"
#include "TipTestSupport.h"

namespace {

using tiptest::Line;

// A builder that writes the lines its test asks for.
class CHintBaseProbe : public CHintBase {
public:
    // The tests call the line makers directly on the probe and never use the text built here, so
    // an empty string is enough.
    std::string Build() override { return {}; }
};

class HintBaseTest : public tiptest::TipTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the echo table is loaded on top of it.
        tiptest::TipTest::SetUp();
        // Each entry pairs a key with the suffix that follows the key in the finished text.
        // IDS_HB_INT with " %d" and the argument -7 gives "IDS_HB_INT -7", so an expected line
        // shows both which key was looked up and how its argument was formatted.
        LoadEcho({{"IDS_HB_PLAIN", ""},
                  {"IDS_HB_INT", " %d"},
                  {"IDS_HB_INT2", " %d/%d"},
                  {"IDS_HB_FLOAT", " %.1f"},
                  {"IDS_HB_FLOAT2", " %.0f %.2f"},
                  {"IDS_HB_WRONG", " %s"},
                  {"IDS_HB_LONG", " %s%s"}});
    }
    // GoogleTest builds a new fixture object for each test, so no probe state carries over from
    // one test to the next.
    CHintBaseProbe m_Probe;
};

TEST_F(HintBaseTest, LineMakersWriteOneParagraphEach)
{
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    // All rows are built before the first comparison, so each result is held in its own string.
    // The float rows also pin the rounding: 2.25 with one decimal gives 2.2 and 2.5 with none
    // gives 2, because exact ties go to the even digit, while 0.126 with two decimals gives 0.13.
    const Case cases[] = {
        {"plain", m_Probe.MakeLine("IDS_HB_PLAIN", kHintRed), Line("IDS_HB_PLAIN", kHintRed)},
        {"int", m_Probe.MakeIntLine("IDS_HB_INT", -7, kHintWhite), Line("IDS_HB_INT -7", kHintWhite)},
        {"int2", m_Probe.MakeInt2Line("IDS_HB_INT2", 3, 40, kHintGreen), Line("IDS_HB_INT2 3/40", kHintGreen)},
        // The key decides the decimals.
        {"float", m_Probe.MakeFloatLine("IDS_HB_FLOAT", 2.25f, kHintGold), Line("IDS_HB_FLOAT 2.2", kHintGold)},
        {"float2", m_Probe.MakeFloat2Line("IDS_HB_FLOAT2", 2.5f, 0.126f, kHintGrey),
         Line("IDS_HB_FLOAT2 2 0.13", kHintGrey)},
        // A conversion that does not match its argument stays text.
        {"mismatch", m_Probe.MakeIntLine("IDS_HB_WRONG", 5, kHintWhite), Line("IDS_HB_WRONG %s", kHintWhite)},
        // A missing key is an empty paragraph, not an absent one.
        {"missing", m_Probe.MakeIntLine("IDS_HB_NONE", 5, kHintWhite),
         "<Paragraph><String color = \"0xffffffff\" fontstyle= \"10000\" blankchar=\"0\"></String></Paragraph>"},
        {"separator", m_Probe.MakeSeparator(),
         "<Paragraph><Image id=\"2188\" width=\"-1\" height=\"-1\"></Image></Paragraph>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.line, c.expected) << c.name;
}

TEST_F(HintBaseTest, ConsecutiveLinesShareNothing)
{
    const std::string first = m_Probe.MakeLine("IDS_HB_PLAIN", kHintWhite);
    // The second line is made while the first is still held. Text left over in the maker would
    // show up here as extra content in the second paragraph.
    const std::string second = m_Probe.MakeIntLine("IDS_HB_INT", 1, kHintWhite);
    EXPECT_EQ(first + second, Line("IDS_HB_PLAIN", kHintWhite) + Line("IDS_HB_INT 1", kHintWhite));
    EXPECT_EQ(tiptest::SplitParagraphs(first + second).size(), 2u);
}

TEST_F(HintBaseTest, FormattedLineIsCutAt10239Characters)
{
    // "IDS_HB_LONG " and two runs of 6000 characters.
    const std::u16string run(6000, u'x');
    // The uncut text would be 12 + 6000 + 6000 = 12012 characters, so the limit falls inside the
    // second run.
    const std::u16string text = CHintBase::FormatKey("IDS_HB_LONG", run.c_str(), run.c_str());
    EXPECT_EQ(text.size(), 10239u);
    const std::string line = m_Probe.MakeWideLine(text, kHintWhite);
    // The key and its space take 12 characters, which leaves 10227 for the x's: the whole first
    // run and 4227 of the second.
    EXPECT_EQ(line, Line("IDS_HB_LONG " + std::string(10239 - 12, 'x'), kHintWhite));
}

TEST_F(HintBaseTest, RecordTextsAreEscapedAndStayInTheirField)
{
    const char field[8] = {'A', '&', '<', 'B', '>', '"', 'C', 'D'}; // no terminator
    EXPECT_EQ(CHintBase::RecordText(field), "A&amp;&lt;B&gt;&quot;CD");
    // The limit counts characters of the field, not of the escaped output: two are read, and six
    // are written.
    EXPECT_EQ(CHintBase::RecordText(field, 2), "A&amp;");
    EXPECT_EQ(CHintBase::RecordText(nullptr, 4), "");
}

TEST_F(HintBaseTest, GradeColoursFollowTheTable)
{
    struct Case {
        int32_t grade;
        int32_t style;
    };
    // The rows cover the edges of each band: 4 to 8 share one style, and grades below 2 or above 9
    // fall back to 1250.
    const Case cases[] = {{-1, 1250}, {0, 1250}, {1, 1250}, {2, 1245}, {3, 1244}, {4, 1243}, {5, 1243},
                          {8, 1243},  {9, 1242}, {10, 1250}, {100, 1250}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetGradeColorStyleId(c.grade), c.style) << c.grade;
        // A fatal check, because the next line dereferences the pointer.
        ASSERT_NE(GetGradeColorStyle(c.grade), nullptr);
        EXPECT_EQ(GetGradeColorStyle(c.grade)->id, c.style) << c.grade;
        EXPECT_EQ(tips::GetGradeColor(c.grade), tiptest::StyleColour(c.style)) << c.grade;
    }
}

// The grade comes from the five aptitudes, which the talisman record does
// not hold: a record has none (-1), as no record has; five aptitudes give 1
// to 9.
TEST_F(HintBaseTest, TalismanGradeIsMinusOneWithoutTheAptitudesElseOneToNine)
{
    EXPECT_EQ(GetTalismanGrade(nullptr), -1);
    // The values run from far below zero to very large, to show that the computed grade stays
    // within 1 to 9 at both extremes.
    for (int32_t aptitude : {-100000, 0, 1000, 20000, 2000000}) {
        const TrumpDetail talisman = guitest::MakeTalisman(1, 0, 1, {aptitude, aptitude, aptitude, aptitude, aptitude});
        EXPECT_EQ(GetTalismanGrade(&talisman), -1) << aptitude;
        // The same five values go straight to the grade computation, which yields a real grade
        // where the record gave -1.
        const int32_t aptitudes[5] = {aptitude, aptitude, aptitude, aptitude, aptitude};
        const int32_t grade = ComputeTrumpGradeOfAptitudes(aptitudes);
        EXPECT_GE(grade, 1) << aptitude;
        EXPECT_LE(grade, 9) << aptitude;
    }
}

TEST_F(HintBaseTest, AssembledTipCarriesTheDocumentAndIcon)
{
    const std::string document = WrapHintDocument(Line("IDS_HB_PLAIN", kHintWhite));
    EXPECT_EQ(document, "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>" + Line("IDS_HB_PLAIN", kHintWhite) +
                            "</Content>");
    // The count is taken before the tip exists, so that destroying the tip must bring it back to
    // exactly this value.
    const long live = CObjectBankMgr::GetInstance()->GetLiveCount();
    CHUDRichTips* tip = AssembleHintTip(document, 1);
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->GetLabel(), nullptr);
    EXPECT_NE(tip->GetIcon(), nullptr);
    EXPECT_GT(tip->GetSize().width, 200);
    CObjectBankMgr::GetInstance()->DestroyTips(tip);
    EXPECT_EQ(CObjectBankMgr::GetInstance()->GetLiveCount(), live);

    // With 0 as the second argument the tip is still assembled, but it has no icon.
    CHUDRichTips* plain = AssembleHintTip(document, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetIcon(), nullptr);
    CObjectBankMgr::GetInstance()->DestroyTips(plain);
}

} // namespace
