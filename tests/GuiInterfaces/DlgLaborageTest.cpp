// The salary window on its layout: opening on an info answer that asked for
// it, the collect buttons by level, points and the open weekly salary, the
// explanations' last lines, and the checks before a collect request.
#include "WorldWindowTestSupport.h"

#include "DlgLaborage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "LaborageSpec.h"
#include "RichLabelElements.h"
#include "SpecPointers.h"
#include "TipLineTestSupport.h"

namespace {

using worldtest::WorldWindowTest;

class CLaborageTestSpec final : public CLaborageSpec {
public:
    uint8_t m_bFull = 0;
    uint8_t IsMoneyFull(int32_t) override { return m_bFull; }
    int64_t GetWeeklySalary() override { return 500; }
    int64_t GetWeeklySalaryWithNoble() override { return 70; }
    int64_t GetDailySalary(const CHAR_DATA*, int32_t count) override { return 10 * count; }
    int64_t GetDailySalaryWithBonus(const CHAR_DATA*, int32_t count) override { return 3 * count; }
};

constexpr int kLaborageTestWordLevel = 34;
constexpr int kLaborageTestWordNoble = 178;
constexpr int kLaborageTestWordLife = 47;
const char* const kNobleKeys[3] = {"IDS_DLGLABORAGE_NOBLE1", "IDS_DLGLABORAGE_NOBLE2", "IDS_DLGLABORAGE_NOBLE3"};

std::string Utf8(const std::u16string& text)
{
    std::string out;
    WStringToMultiByte(text, out, true);
    return out;
}

class DlgLaborageTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgSalary.xml", logintest::ReadSourceFile("DlgSalary.xml"));
        g_pLaborageSpec = &m_Spec;
        m_Objects.m_bHasPlayer = true;
        m_pDlg = LoadWorld<DlgLaborage>("DlgSalary.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        WorldWindowTest::TearDown();
        g_pLaborageSpec = nullptr;
    }
    void Player(uint32_t level, uint32_t noble = 0)
    {
        m_Objects.m_Player.SetWordAt(kLaborageTestWordLevel, level);
        m_Objects.m_Player.SetWordAt(kLaborageTestWordNoble, noble);
    }
    void Info(uint32_t forWindow)
    {
        Notify(INLMSG_CLIENT_LABORAGE_INFO_RESPONSE, [forWindow](IMessageWriter& w) { w.WriteBits(forWindow, 1); });
    }
    void Rates(float rate)
    {
        m_Spec.m_fDailyFactor = rate;
        m_Spec.m_fWeeklyFactor = rate;
    }
    // The texts of a rich label's paragraphs.
    static std::vector<std::u16string> Lines(CHUDRichLabel* label)
    {
        std::vector<std::u16string> lines;
        for (CHUDRichLabelParagraph* paragraph : label->GetParagraphs()) {
            std::u16string wide;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                wide += element->GetText();
            lines.push_back(wide);
        }
        return lines;
    }
    template <typename... Args>
    static std::u16string Text(const char* key, const Args&... args)
    {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), args...);
        return text;
    }
    std::vector<uint32_t> Collected() const
    {
        std::vector<uint32_t> kinds;
        for (const auto& r : Requests())
            if (r.words.size() == 3 && r.words[1] == uint32_t(INLMSG_CLIENT_GET_LABORAGE_REQUEST))
                kinds.push_back(r.words[2]);
        return kinds;
    }

    CLaborageTestSpec m_Spec;
    DlgLaborage* m_pDlg = nullptr;
};

TEST_F(DlgLaborageTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgLaborage, m_pDlg);
    const char* cases[][2] = {{"DlgSalary_BtnWeek", "m_ui.pBtnWeekLaborage"},
                              {"DlgSalary_RblDaily", "m_ui.pDayLaborageRL"},
                              {"DlgSalary_BtnClose", "m_ui.m_pBtnClose"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgSalary.xml", c[0]));
        EXPECT_EQ(LoadWorld<DlgLaborage>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c[1] + ", File DlgLaborage, Line "));
    }
}

TEST_F(DlgLaborageTest, OnlyAnAnswerForTheWindowWithRatesOpensIt)
{
    Player(35);
    Info(1);
    EXPECT_FALSE(m_pDlg->IsVisible());
    Rates(1.5f);
    Info(0);
    EXPECT_FALSE(m_pDlg->IsVisible());
    Info(1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    // The quit summary's answer leaves it as it is.
    Rates(0.0f);
    Info(0);
    EXPECT_TRUE(m_pDlg->IsVisible());
    Info(1);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // The mini map's button asks for the info with the window bit.
    m_pDlg->Toggle();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_CLIENT_LABORAGE_INFO_REQUEST}));
    EXPECT_EQ(requests[0].restBits, 1u);
}

// Both collect buttons carry the noble tier tip in its frame, the player's
// tier green; noble level 0 counts as the first tier.
TEST_F(DlgLaborageTest, TheCollectButtonsShowTheNobleTierTip)
{
    Rates(1.0f);
    const struct {
        uint32_t noble;
        size_t green;
    } cases[] = {{0, 0}, {2, 1}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noble);
        Player(35, c.noble);
        Info(1);
        for (CHUDButton* button : {m_pDlg->GetControls().pBtnWeekLaborage, m_pDlg->GetControls().pBtnDayLaborage}) {
            auto* tip = dynamic_cast<CHUDRichTips*>(button->GetTips());
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(tip->GetFrame().GetStyle(), GetHUDRes()->GetSplitStyle(1010));
            const std::vector<tiplines::TipLine> lines = tiplines::ReadTipLines(tip);
            ASSERT_EQ(lines.size(), 3u);
            for (size_t i = 0; i < 3; ++i) {
                EXPECT_EQ(lines[i].text, Utf8(GetHUDString(kNobleKeys[i]))) << i;
                EXPECT_EQ(lines[i].colour, i == c.green ? 0xFF00FF00u : 0xFFFFFFFFu) << i;
            }
        }
    }
}

TEST_F(DlgLaborageTest, TheButtonsAndTheLastLinesFollowLevelPointsAndTheOpenSalary)
{
    Rates(1.0f);
    const std::u16string weekly = FormatMoney(570, true, 0);
    const struct {
        const char* what;
        uint32_t level, lastWeek, open, today, total;
        bool weekEnabled;
        const char* weekCaption;
        std::u16string weekLine;
        bool dayEnabled;
        std::u16string dayLine; // line 4 of the daily text
    } cases[] = {
        {"level 29", 29, 5000, 1, 1950, 40, false, "IDS_DLGLABORAGE_BTN", Text("IDS_DLGLABORAGE_LEVEL"), true,
         Text("IDS_DLGLABORAGE_DAY_KEEP_1") + Text("IDS_DLGLABORAGE_DAY_KEEP_2", 50u) +
             Text("IDS_DLGLABORAGE_DAY_KEEP_GET_1", FormatMoney(10, true, 0), GetHUDString("IDS_DLGLABORAGE_NOBLE1"))},
        {"collected", 35, 3000, 0, 2000, 40, false, "IDS_DLGLABORAGE_BTN_FINISH",
         Text("IDS_DLGLABORAGE_FILL_NEXT", weekly), true, Text("IDS_DLGLABORAGE_ACTIVITY_FULL")},
        {"too few points", 35, 2999, 1, 0, 0, false, "IDS_DLGLABORAGE_BTN", Text("IDS_DLGLABORAGE_LACk"), false,
         Text("IDS_DLGLABORAGE_DAY_KEEP_1") + Text("IDS_DLGLABORAGE_DAY_KEEP_2", 100u) +
             Text("IDS_DLGLABORAGE_DAY_KEEP_GET_1", FormatMoney(10, true, 0), GetHUDString("IDS_DLGLABORAGE_NOBLE1"))},
        {"open", 35, 3000, 1, 10, 10000000, true, "IDS_DLGLABORAGE_BTN", Text("IDS_DLGLABORAGE_FILL", weekly), true,
         Text("IDS_DLGLABORAGE_MONEY_FULL")},
        {"level 19", 19, 0, 1, 500, 40, false, "IDS_DLGLABORAGE_BTN", Text("IDS_DLGLABORAGE_LEVEL"), false,
         Text("IDS_DLGLABORAGE_DAY_KEEP_LESS20")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player(c.level);
        m_Spec.m_nLastWeekPoints = c.lastWeek;
        m_Spec.m_nWeeklyOpen = c.open;
        m_Spec.m_nTodayPoints = c.today;
        m_Spec.m_nPendingSalary = c.total;
        Info(1);
        const auto& ui = m_pDlg->GetControls();
        EXPECT_EQ(ui.pBtnWeekLaborage->IsEnable(), c.weekEnabled);
        EXPECT_EQ(ui.pBtnWeekLaborage->GetCaption(), GetHUDString(c.weekCaption));
        EXPECT_EQ(ui.pBtnDayLaborage->IsEnable(), c.dayEnabled);
        const auto week = Lines(ui.pWeekLaborageRL);
        ASSERT_EQ(week.size(), 8u);
        EXPECT_EQ(week[7], c.weekLine);
        const auto day = Lines(ui.pDayLaborageRL);
        ASSERT_EQ(day.size(), 5u);
        EXPECT_EQ(day[3], c.dayLine);
        EXPECT_EQ(day[4], Text("IDS_DLGLABORAGE_DAY_TOTAL", FormatMoney(c.total, true, 0)));
    }
    // A noble of level 2 sees both amounts.
    Player(35, 2);
    m_Spec.m_nTodayPoints = 130;
    m_Spec.m_nPendingSalary = 40;
    Info(1);
    EXPECT_EQ(Lines(m_pDlg->GetControls().pDayLaborageRL)[3],
              Text("IDS_DLGLABORAGE_DAY_KEEP_1") + Text("IDS_DLGLABORAGE_DAY_KEEP_2", 70u) +
                  Text("IDS_DLGLABORAGE_DAY_KEEP_GET", FormatMoney(10, true, 0), FormatMoney(3, true, 0),
                       GetHUDString("IDS_DLGLABORAGE_NOBLE2")));
}

TEST_F(DlgLaborageTest, ACollectIsCheckedBeforeItIsSent)
{
    Player(35);
    m_Spec.m_nLastWeekPoints = 5000;
    m_Spec.m_nWeeklyOpen = 1;
    m_Spec.m_nPendingSalary = 40;
    // No info yet: a system message instead.
    m_pDlg->OnCollect(DlgLaborage::kDaily);
    EXPECT_TRUE(Collected().empty());
    Rates(1.0f);
    Info(1);
    m_pDlg->GetControls().pBtnWeekLaborage->Click();
    m_pDlg->GetControls().pBtnDayLaborage->Click();
    EXPECT_EQ(Collected(), (std::vector<uint32_t>{1, 2}));
    // A full purse asks first; No sends nothing, Yes sends.
    ClearSent();
    m_Spec.m_bFull = 1;
    AnswerBox(4);
    m_pDlg->OnCollect(DlgLaborage::kDaily);
    EXPECT_TRUE(Collected().empty());
    AnswerBox(1);
    m_pDlg->OnCollect(DlgLaborage::kDaily);
    EXPECT_EQ(Collected(), std::vector<uint32_t>{2});
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0], GetHUDString("IDS_DLGLABORAGE_FULL"));
    // A dead player gets nothing.
    ClearSent();
    m_Spec.m_bFull = 0;
    m_Objects.m_Player.SetWordAt(kLaborageTestWordLife, 2);
    m_pDlg->OnCollect(DlgLaborage::kWeekly);
    EXPECT_TRUE(Collected().empty());
    // The guide button opens the growth assistant on record 201 (its own
    // test shows the opening); without the assistant it does nothing.
    m_pDlg->GetControls().pBtnGrowAssist->Click();
}

} // namespace
