// The shortcut bar's function panel: the window buttons, the check state
// the windows set, the PK state picture and the PK mode switch with its
// confirmation.
#include "SkillWindowTestSupport.h"

#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgShortcutBar.h"
#include "GuideLevelGui.h"
#include "PnlHelp.h"
#include "HUDCheckBox.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDWindowManager.h"
#include "PanelShortcutFunc.h"
#include "SkillWindowService.h"
#include "TKyvMessageBox.h"

namespace {

using skilltest::SkillWindowTest;

class CGlobalVars final : public CMiscSpec {
public:
    std::map<uint8_t, uint32_t> m_Vars;
    bool GetGlobalVar(uint8_t key, uint32_t& value) override
    {
        auto it = m_Vars.find(key);
        if (it == m_Vars.end())
            return false;
        value = it->second;
        return true;
    }
};

class PanelShortcutFuncTest : public SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        g_pMiscSpec = &m_Vars;
        m_pBar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
        ASSERT_NE(m_pBar, nullptr);
        m_pPanel = m_pBar->GetFuncPanel();
        ASSERT_EQ(g_pPanelShortcutFunc, m_pPanel);
        ClearSent();
    }
    void TearDown() override
    {
        g_pMiscSpec = &m_Misc;
        SkillWindowTest::TearDown();
    }
    void SetPkMode(uint32_t mode) { m_Objects.m_Player.SetWordAt(376 / 4, mode); }
    // The PK mode requests: {6, 338, u8 0, u32 mode}, nothing after.
    std::vector<uint32_t> ModeRequests() const
    {
        std::vector<uint32_t> modes;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_SPELL_REQUESTCHANGECHARPARAM))
                continue;
            EXPECT_EQ(read.Bits(8), 0u);
            modes.push_back(read.U32());
            EXPECT_EQ(read.Remaining(), 0u);
        }
        return modes;
    }
    TKyvMessageBox* OpenBox() const
    {
        CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
        for (CHUDWindow* window : screen->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window); box && box->IsVisible())
                return box;
        return nullptr;
    }
    // A plain world window of that name, owned by the screen.
    CHUDWindow* AddWindow(const char* name)
    {
        auto* dialog = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 10, 10));
        dialog->SetWindowName(name);
        dialog->Show(false);
        if (!GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(dialog)) {
            delete dialog;
            return nullptr;
        }
        return dialog;
    }
    void Press(int32_t button) { m_pPanel->GetFuncButton(button)->RaisePlainEvent(109); }

    CGlobalVars m_Vars;
    DlgShortcutBar* m_pBar = nullptr;
    PanelShortcutFunc* m_pPanel = nullptr;
};

TEST_F(PanelShortcutFuncTest, CyclingFromModeThreeGoesToZeroAtOnce)
{
    m_Vars.m_Vars[3] = 1;
    const struct {
        uint32_t current;
        uint32_t sent;
    } cases[] = {{3, 0}, {1, 2}, {2, 3}};
    for (const auto& c : cases) {
        ClearSent();
        SetPkMode(c.current);
        GetSkillWindowService()->CyclePkMode();
        EXPECT_EQ(ModeRequests(), std::vector<uint32_t>{c.sent}) << c.current;
        EXPECT_FALSE(m_pPanel->IsPkConfirmPending());
    }
    // Without the server's variable, leaving peace needs no question.
    m_Vars.m_Vars.clear();
    ClearSent();
    SetPkMode(0);
    m_pPanel->CyclePkMode();
    EXPECT_EQ(ModeRequests(), std::vector<uint32_t>{1});
    // The portrait's menu names the mode; the same mode goes at once.
    m_Vars.m_Vars[3] = 1;
    ClearSent();
    m_pPanel->CyclePkMode(true, 0);
    EXPECT_EQ(ModeRequests(), std::vector<uint32_t>{0});
}

TEST_F(PanelShortcutFuncTest, LeavingPeaceAsksOnceAndCancelOrLogoutClearsTheQuestion)
{
    m_Vars.m_Vars[3] = 1;
    SetPkMode(0);
    m_pPanel->CyclePkMode();
    EXPECT_TRUE(ModeRequests().empty());
    EXPECT_TRUE(m_pPanel->IsPkConfirmPending());
    TKyvMessageBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    // A second cycle while the box is up does nothing.
    m_pPanel->CyclePkMode();
    EXPECT_EQ(OpenBox(), box);
    EXPECT_TRUE(ModeRequests().empty());

    m_pBed->PressKey(VK_ESCAPE);
    EXPECT_FALSE(m_pPanel->IsPkConfirmPending());
    EXPECT_TRUE(ModeRequests().empty());

    m_pPanel->CyclePkMode();
    ASSERT_NE(OpenBox(), nullptr);
    m_pBed->PressKey(VK_RETURN);
    EXPECT_EQ(ModeRequests(), std::vector<uint32_t>{1});
    EXPECT_FALSE(m_pPanel->IsPkConfirmPending());

    ClearSent();
    m_pPanel->CyclePkMode();
    EXPECT_TRUE(m_pPanel->IsPkConfirmPending());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pPanel->IsPkConfirmPending());
}

// The question box stays open over frames and server messages; when the
// bar that asked goes meanwhile, OK and Cancel reach nothing of it.
TEST_F(PanelShortcutFuncTest, TheQuestionOutlivesTheBarThatAsked)
{
    m_Vars.m_Vars[3] = 1;
    for (int32_t key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        SetPkMode(0);
        if (!m_pBar) {
            m_pBar = LoadWorld<DlgShortcutBar>("DlgShortcutBar.xml");
            ASSERT_NE(m_pBar, nullptr);
            m_pPanel = m_pBar->GetFuncPanel();
        }
        m_pPanel->CyclePkMode();
        TKyvMessageBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->GetOwner(), m_pPanel);
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pBar, true);
        m_pBar = nullptr;
        m_pPanel = nullptr;
        EXPECT_EQ(box->GetOwner(), nullptr);
        m_pBed->PressKey(key);
        EXPECT_TRUE(ModeRequests().empty());
        EXPECT_EQ(OpenBox(), nullptr);
    }
}

TEST_F(PanelShortcutFuncTest, MallButtonWaitsWhileTalismanSynthesisIsShown)
{
    CHUDWindow* mall = AddWindow("DlgMall");
    CHUDWindow* synthesis = AddWindow("DlgTrumpSynthesize");
    ASSERT_NE(mall, nullptr);
    ASSERT_NE(synthesis, nullptr);
    synthesis->Show(true);
    Press(PanelShortcutFunc::ST_MALL);
    EXPECT_FALSE(mall->IsVisible());
    synthesis->Show(false);
    Press(PanelShortcutFunc::ST_MALL);
    EXPECT_TRUE(mall->IsVisible());
    Press(PanelShortcutFunc::ST_MALL);
    EXPECT_FALSE(mall->IsVisible());
}

// The guide button opens the guide book on its first tab, the help,
// whichever tab it was left on.
TEST_F(PanelShortcutFuncTest, TheGuideButtonOpensTheGuideOnItsHelpTab)
{
    for (const char* layout :
         {"DlgGuide.xml", "DlgGuide_Help.xml", "DlgGuide_Level.xml", "DlgGuide_Placard.xml",
          "DlgGuide_ActivityReward.xml", "DlgGuide_ActivityAssistant.xml", "DlgGuide_VipCard.xml",
          "DlgGuide_OnlineSurprise.xml", "DlgGuide_ActivityAssistant_Item.xml", "TreeHelp.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgGuideSystem* guide = LoadWorld<DlgGuideSystem>("DlgGuide.xml");
    ASSERT_NE(guide, nullptr);
    guide->OpenTeachingTab();
    ASSERT_FALSE(guide->GetHelpPage()->IsVisible());
    m_pBar->Show(true);
    CHUDWindow* button = m_pPanel->GetFuncButton(PanelShortcutFunc::ST_GUIDE);
    ASSERT_TRUE(button->IsVisible());
    // The bar sits at the foot of a larger screen than the bed's: it is
    // moved up into the bed's, clear of the book.
    m_pBar->SetPos(HUD_POSITION(0, 500));
    const HUD_RECT at = button->GetScreenRect();
    ASSERT_LT(at.y + at.height, 600);
    m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
    EXPECT_TRUE(guide->IsVisible());
    EXPECT_TRUE(guide->GetHelpPage()->IsVisible());
    EXPECT_FALSE(guide->GetGuideLevelPage()->IsVisible());
    EXPECT_EQ(guide->IsPageShown(DlgGuideSystem::kGuideTeaching), 0);
    // Pressed again (the book may stand over the button now), it closes.
    Press(PanelShortcutFunc::ST_GUIDE);
    EXPECT_FALSE(guide->IsVisible());
}

TEST_F(PanelShortcutFuncTest, WindowsSetTheirButtonsByKind)
{
    const struct {
        int32_t kind;
        int32_t button;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}};
    for (const auto& c : cases) {
        m_pPanel->SetFuncChecked(c.kind, true);
        EXPECT_EQ(m_pPanel->GetFuncButton(c.button)->GetCheck(), 1) << c.kind;
        m_pPanel->SetFuncChecked(c.kind, false);
        EXPECT_EQ(m_pPanel->GetFuncButton(c.button)->GetCheck(), 0) << c.kind;
    }
    // The quest log's kind also stops the new-quest sprite.
    m_pPanel->ShowFuncSprite(PanelShortcutFunc::ST_MISSION, true);
    m_pPanel->SetFuncChecked(2, true);
    EXPECT_FALSE(m_pPanel->GetFuncButton(PanelShortcutFunc::ST_MISSION)->GetSprite()->IsVisible());
    m_pPanel->SetFuncChecked(11, true);
    m_pPanel->ShowFuncSprite(12, true);
    EXPECT_EQ(m_pPanel->GetFuncButton(12), nullptr);
}

} // namespace
