// The guide's window paths on the world screen: the condition reader's
// rules (one element names the top window, a text without "&" nothing, an
// empty first element or one longer than 255 characters nothing), the
// visibility check and the top window; the target reader's centre, with
// empty elements skipped, a hidden window on the way, a list view's cell
// picked by its suffix and a list view named without suffix.
#include "WorldWindowTestSupport.h"

#include <string>
#include <utility>

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "quest/GuideLabelTargets.h"

namespace {

using worldtest::WorldWindowTest;

const char* const kGuidePathTestLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDDialog id="-1" name="DlgPathTest">
  <Rect x="100" y="50" width="300" height="300"/>
  <Style color="10000" background="10000" split="10000" font="10000"/>
  <Children>
    <HUDButton id="1" name="DlgPathTest_Btn">
      <Rect x="10" y="20" width="40" height="10"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
    </HUDButton>
    <HUDListView id="2" name="DlgPathTest_Lstv">
      <Rect x="10" y="40" width="200" height="200"/>
      <Style color="10000" background="10000" split="10000" font="10000"/>
      <ColumnInfo><SubString>IDS_EMPTY;60;IDS_EMPTY</SubString><SubString>IDS_EMPTY;60;IDS_EMPTY</SubString></ColumnInfo>
    </HUDListView>
  </Children>
</HUDDialog>
)";

std::pair<int32_t, int32_t> GuideXY(const HUD_POSITION& point)
{
    return {point.x, point.y};
}

class CGuidePathTestDialog final : public CHUDDialog {
public:
    CGuidePathTestDialog() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
};

class GuideLabelTargetsTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgPathTest.xml", kGuidePathTestLayout);
        m_pDlg = LoadWorld<CGuidePathTestDialog>("DlgPathTest.xml");
        ASSERT_NE(m_pDlg, nullptr);
        m_pDlg->Show(true);
        m_pButton = m_pDlg->FindChildByName("DlgPathTest_Btn");
        m_pList = dynamic_cast<CHUDListView*>(m_pDlg->FindChildByName("DlgPathTest_Lstv"));
        ASSERT_NE(m_pButton, nullptr);
        ASSERT_NE(m_pList, nullptr);
    }
    static HUD_POSITION Centre(CHUDWindow* window)
    {
        const HUD_POSITION at = window->GetScreenPos();
        return HUD_POSITION(at.x + window->GetSize().width / 2, at.y + window->GetSize().height / 2);
    }

    CHUDDialog* m_pDlg = nullptr;
    CHUDWindow* m_pButton = nullptr;
    CHUDListView* m_pList = nullptr;
};

TEST_F(GuideLabelTargetsTest, TheConditionReaderNamesTopWindowsAndTheirChildren)
{
    const std::string tooLong(256, 'x');
    const struct {
        std::string text;
        int expected; // 0 none, 1 the dialog, 2 the button
    } cases[] = {
        {"&DlgPathTest", 1},
        {"&DlgPathTest&DlgPathTest_Btn", 2},
        {"DlgPathTest", 0},
        {"&&DlgPathTest", 0},
        {"&DlgPathTest&Missing", 0},
        {"&Missing&DlgPathTest_Btn", 0},
        {"&DlgPathTest&" + tooLong, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CHUDWindow* expected = c.expected == 1 ? m_pDlg : c.expected == 2 ? m_pButton : nullptr;
        EXPECT_EQ(FindWindowByPath(c.text.c_str()), expected);
    }
    EXPECT_EQ(FindWindowByPath(nullptr), nullptr);
    EXPECT_EQ(FindPathTopWindow("&DlgPathTest&Missing"), m_pDlg);
    EXPECT_EQ(FindPathTopWindow("DlgPathTest"), nullptr);

    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest&DlgPathTest_Btn"), 1);
    m_pButton->Show(false);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest&DlgPathTest_Btn"), 0);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest"), 1);
    m_pDlg->Show(false);
    EXPECT_EQ(IsWindowPathVisible("&DlgPathTest"), 0);
    EXPECT_EQ(FindWindowByPath("&DlgPathTest&DlgPathTest_Btn"), m_pButton) << "found even when hidden";
}

TEST_F(GuideLabelTargetsTest, TheTargetReaderGivesTheCentreOrTheNoTargetPoint)
{
    // The bed's screen is 800 x 600.
    const HUD_POSITION none(400, 1200);
    EXPECT_EQ(GuideXY(GetGuideNoTargetPoint()), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&&DlgPathTest&&DlgPathTest_Btn&")), GuideXY(Centre(m_pButton)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("DlgPathTest&DlgPathTest_Btn")), GuideXY(Centre(m_pButton)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest")), GuideXY(Centre(m_pDlg)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&Missing")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget(nullptr)), GuideXY(none));
    // A list view without suffix is the target itself; with one, its cell.
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv")), GuideXY(Centre(m_pList)));
    CHUDLabel* cell = m_pList->CreateCellLabel(0, u"cell", 0);
    ASSERT_NE(m_pList->InsertItem(0, 0, cell, 0, 42), nullptr);
    m_pList->UpdateScrollBars();
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#C0R3D42")), GuideXY(Centre(cell)));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#C0R0D43")), GuideXY(none));
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Lstv#R0")), GuideXY(none));
    // A hidden window on the way.
    m_pButton->Show(false);
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Btn")), GuideXY(none));
    m_pButton->Show(true);
    m_pDlg->Show(false);
    EXPECT_EQ(GuideXY(GetWindowPathTarget("&DlgPathTest&DlgPathTest_Btn")), GuideXY(none));
}

} // namespace
