// The partner window on its layouts: every control and both tab panels
// needed, opening on the property tab with the list docked and the player
// selected, hiding with its list, the talent bonus sums the spell tooltips
// read, and the service the client shell's hotkey reaches it through.
#include "FellowTestSupport.h"

#include <cstring>

#include <DataRecords.h>

#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "PartnerWindowService.h"
#include "PnlFellowInherence.h"
#include "PnlFellowInnateTree.h"
#include "PnlFellowRefining.h"
#include "PnlFellowRefiningCnt.h"
#include "PnlFellowRefiningPet.h"

namespace {

using fellowtest::FellowWindowTest;

class DlgFellowTest : public FellowWindowTest {
protected:
    void SetUp() override
    {
        FellowWindowTest::SetUp();
        LoadFellowWindows();
    }

    // A talent of the player's partner in a slot, naming the node with its
    // first effect.
    TalentLevelTemplate& AddTalent(uint32_t talent, uint32_t slot, int32_t node, uint32_t owner = kPlayer)
    {
        m_Partners.m_Talents.push_back({owner, talent, 1, slot, 0});
        TalentLevelTemplate& level = m_Data.AddTalentLevel(talent, 1);
        level.iEffectNodeC = node;
        return level;
    }
};

TEST_F(DlgFellowTest, EveryControlAndBothTabsAreNeeded)
{
    const struct {
        const char* control;
        const char* member;
    } controls[] = {{"DlgFellow_RadProperty", "m_ui.m_pRadProperty"},
                    {"DlgFellow_RadInherence", "m_ui.m_pRadInherence"},
                    {"DlgFellow_BtnHelp", "m_ui.m_pBtnHelp"},
                    {"DlgFellow_BtnClose", "m_ui.m_pBtnClose"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/FellowBroken.xml", LayoutWithout("DlgFellow.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellow>("FellowBroken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File GuiInterfaces\\DlgFellow, Line "));
    }

    // A tab panel that cannot be read fails the window, and says which.
    const struct {
        const char* layout;
        const char* logged;
    } tabs[] = {{"DlgFellow_Property.xml", "Load Control Failed m_ui.m_pPnlRefining, File GuiInterfaces\\DlgFellow"},
                {"DlgFellow_Inherence.xml", "Load Control Failed m_ui.m_pPanelInnate, File GuiInterfaces\\DlgFellow"},
                {"DlgFellow_Property_State.xml",
                 "Load Control Failed m_ui.m_pPnlPet, File GuiInterfaces\\PnlFellowRefiningCnt"},
                {"DlgFellow_Property_Make.xml",
                 "Load Control Failed m_ui.m_pPnlRefining, File GuiInterfaces\\PnlFellowRefiningCnt"}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.layout);
        m_pBed->WriteFile(std::string("HUD/") + t.layout, "<nothing/>");
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellow>("DlgFellow.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(t.logged));
        m_pBed->WriteFile(std::string("HUD/") + t.layout, logintest::ReadSourceFile(t.layout));
    }
}

TEST_F(DlgFellowTest, OpeningStartsOnThePropertyTabWithTheListDockedAndThePlayerSelected)
{
    m_Partners.AddDetail(kPlayer, 900, 12);
    m_Data.AddPartner(900, 5);
    m_pFellow->GetInherenceRadio()->SetCheck(1);
    m_pFellow->ApplyTabs();
    EXPECT_FALSE(m_pFellow->GetRefiningPanel()->IsVisible());
    EXPECT_TRUE(m_pFellow->GetInherencePanel()->IsVisible());

    m_pFellow->SetPos(HUD_POSITION(100, 40));
    m_pFellow->Show(true);
    EXPECT_NE(m_pFellow->GetPropertyRadio()->GetCheck(), 0);
    EXPECT_TRUE(m_pFellow->GetRefiningPanel()->IsVisible());
    EXPECT_FALSE(m_pFellow->GetInherencePanel()->IsVisible());
    ASSERT_TRUE(m_pFriends->IsVisible());
    EXPECT_EQ(m_pFriends->GetPos().x, 100 + m_pFellow->GetSize().width);
    EXPECT_EQ(m_pFriends->GetPos().y, 40);
    EXPECT_EQ(m_pFriends->GetSelectedCharacter(), int32_t(kPlayer));
    EXPECT_TRUE(m_pFellow->GetRefiningPanel()->GetFurnacePanel()->IsVisible());
    EXPECT_TRUE(m_pFellow->GetRefiningPanel()->GetStatePanel()->IsVisible());

    // Moving it by code, without the button held, leaves the list.
    m_pFellow->SetPos(HUD_POSITION(10, 10));
    EXPECT_EQ(m_pFriends->GetPos().x, 100 + m_pFellow->GetSize().width);

    // Hiding takes the list and the panels along and unchecks the button.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    g_pPanelShortcutFunc->SetFuncChecked(DlgFellow::kShortcutKind, true);
    ASSERT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_FELLOWFRIEND));
    m_pFellow->GetRefiningPanel()->GetFurnacePanel()->Show(true);
    m_pFellow->Show(false);
    EXPECT_FALSE(m_pFriends->IsVisible());
    EXPECT_FALSE(m_pFellow->GetRefiningPanel()->GetFurnacePanel()->IsVisible());
    EXPECT_FALSE(m_pFellow->GetRefiningPanel()->GetStatePanel()->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_FELLOWFRIEND));
}

// Escape pressed while the window has the keyboard hides it, with its
// friend list.
TEST_F(DlgFellowTest, EscapeHidesTheWindowWithItsList)
{
    m_pFellow->SetPos(HUD_POSITION(100, 40));
    m_pFellow->Show(true);
    ASSERT_TRUE(m_pFriends->IsVisible());
    // A click on the window's own area gives it the keyboard.
    const HUD_RECT rect = m_pFellow->GetScreenRect();
    m_pBed->Click(rect.x + 3, rect.y + 3);
    ASSERT_TRUE(m_pFellow->IsVisible());
    ShellKeyDown(VK_ESCAPE);
    ShellKeyUp(VK_ESCAPE);
    EXPECT_FALSE(m_pFellow->IsVisible());
    EXPECT_FALSE(m_pFriends->IsVisible());
}

TEST_F(DlgFellowTest, TheTabButtonsSwitchAndHelpOpensTheVisibleTabsTopic)
{
    ASSERT_NE(LoadGuideBook(), nullptr);
    m_pFellow->Show(true);
    m_pFellow->GetInherenceRadio()->SetCheck(1);
    m_pFellow->ApplyTabs();
    EXPECT_FALSE(m_pFellow->GetRefiningPanel()->IsVisible());
    // The inherence tab names no topic: nothing happens.
    m_pFellow->ShowHelp();
    EXPECT_EQ(ShownHelpTopic(), -1);
    m_pFellow->GetPropertyRadio()->SetCheck(1);
    m_pFellow->ApplyTabs();
    m_pFellow->ShowHelp();
    EXPECT_EQ(ShownHelpTopic(), 71);
}

// add + v x (factor + 1), summed over the player's talents in slots 0-26
// whose level names the node; one node at a time.
TEST_F(DlgFellowTest, TalentBonusesAddUpForTheAskedNode)
{
    TalentLevelTemplate& first = AddTalent(501, 0, 3000);
    first.iEffectA = 4;
    first.fEffectAPara1 = 10.0f;
    first.fEffectAPara2 = 0.5f;
    first.iEffectB = 0; // no effect id: nothing
    first.fEffectBPara1 = 99.0f;
    TalentLevelTemplate& second = AddTalent(502, 26, 3000);
    second.iEffectNodeA = 3000; // two nodes naming it still count once
    second.iEffectA = 4;
    second.fEffectAPara1 = 2.0f;
    second.fEffectAPara2 = 0.25f;
    second.iEffectE = 6;
    second.fEffectEPara1 = 1.0f;
    TalentLevelTemplate& outside = AddTalent(503, 27, 3000);
    outside.iEffectA = 4;
    outside.fEffectAPara1 = 1000.0f;
    TalentLevelTemplate& other = AddTalent(504, 1, 3000, 99);
    other.iEffectA = 4;
    other.fEffectAPara1 = 1000.0f;
    m_Partners.m_Talents.push_back({kPlayer, 505, 7, 2, 0}); // no level record

    const struct {
        int32_t node;
        int32_t effect;
        float base;
        float expected;
    } cases[] = {
        {3000, 4, 100.0f, 12.0f + 100.0f * 1.75f},
        {3000, 6, 40.0f, 1.0f + 40.0f},
        {3000, 5, 40.0f, 40.0f},
        {3000, 0, 40.0f, 40.0f},
        {3001, 4, 40.0f, 40.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << "/" << c.effect);
        EXPECT_FLOAT_EQ(m_pFellow->ApplyTalentBonus(c.node, c.effect, c.base), c.expected);
        EXPECT_FLOAT_EQ(ApplyPartnerTalentBonus(c.node, c.effect, c.base), c.expected);
    }

    // The table is kept for the node until a talent notification.
    EXPECT_FLOAT_EQ(m_pFellow->ApplyTalentBonus(3000, 4, 100.0f), 187.0f);
    first.fEffectAPara1 = 20.0f;
    EXPECT_FLOAT_EQ(m_pFellow->ApplyTalentBonus(3000, 4, 100.0f), 187.0f);
    Notify(INLMSG_S2C_TALENT_ONEDETAIL);
    EXPECT_FLOAT_EQ(m_pFellow->ApplyTalentBonus(3000, 4, 100.0f), 197.0f);
    first.fEffectAPara1 = 30.0f;
    Notify(INLMSG_S2C_TALENT_ALLDETAIL);
    EXPECT_FLOAT_EQ(m_pFellow->ApplyTalentBonus(3000, 4, 100.0f), 207.0f);
}

TEST_F(DlgFellowTest, WithoutTheWindowTheTooltipsShowTheBaseValue)
{
    DlgFellow* saved = g_pDlgFellow;
    g_pDlgFellow = nullptr;
    EXPECT_FLOAT_EQ(ApplyPartnerTalentBonus(3000, 4, 12.5f), 12.5f);
    g_pDlgFellow = saved;
}

// The module's load step installs the service the shell's 'X' key goes
// through.
TEST_F(DlgFellowTest, TheShellReachesTheWindowThroughItsService)
{
    IPartnerWindowService* saved = GetPartnerWindowService();
    BindFellowWindows();
    IPartnerWindowService* service = GetPartnerWindowService();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetPartnerWindow(), m_pFellow);
    UnbindFellowWindows();
    EXPECT_EQ(GetPartnerWindowService(), nullptr);
    SetPartnerWindowService(saved);
}

// Guide labels of target types 14 and 15 point at a node's upgrade button
// and at the slot of the tree's last talent, on the inherence tab.
TEST_F(DlgFellowTest, GuideLabelsPointAtTheInnateTreesNodes)
{
    m_Objects.m_Player.SetWordAt(20, 1); // race
    m_Data.AddTalentTemplate(11, 1, 0, 0);
    m_Data.AddTalentTemplate(12, 1, 1, 1);
    m_Data.AddTalentTemplate(13, 2, 0, 1); // another race's
    m_Data.AddTalentLevel(11, 1);
    m_Data.AddTalentLevel(12, 1);
    AddTalent(12, 0, 0);
    m_pFellow->Show(true);
    m_pFellow->GetInherenceRadio()->SetCheck(1);
    m_pFellow->ApplyTabs();
    Notify(INLMSG_S2C_TALENT_ALLDETAIL);
    PnlFellowInnateTree* tree = m_pFellow->GetInherencePanel()->GetTree();
    ASSERT_EQ(tree->GetLastTalent(), 12u);
    ASSERT_TRUE(tree->GetNodeButton(11)->IsVisible());
    ASSERT_FALSE(tree->GetNodeButton(12)->IsVisible()) << "no level 2";

    using guidetest::CentreOf;
    const struct {
        int32_t type;
        const char* text;
        guidetest::GuidePoint expected;
    } cases[] = {
        {14, "11", CentreOf(tree->GetNodeButton(11))},
        {14, "12", guidetest::NoTarget()}, // its button is hidden
        {14, "13", guidetest::NoTarget()},
        {15, "", CentreOf(tree->GetNodeSlot(12))},
        {15, "11", CentreOf(tree->GetNodeSlot(12))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guidetest::TargetOf(c.type, c.text), c.expected) << c.type << " " << c.text;
    // The property tab shown instead: nothing.
    m_pFellow->GetInherenceRadio()->SetCheck(0);
    m_pFellow->GetPropertyRadio()->SetCheck(1);
    m_pFellow->ApplyTabs();
    EXPECT_EQ(guidetest::TargetOf(15, ""), guidetest::NoTarget());
}

} // namespace
