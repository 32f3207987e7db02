// The middle-screen state labels on their layout: the three labels bound,
// auto battle outranking the auto path, and the captions of the hide modes.
#include "WorldWindowTestSupport.h"

#include "DlgMiddlePromptState.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"

namespace {

using worldtest::WorldWindowTest;

class DlgMiddlePromptStateTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgMiddlePromptState.xml", logintest::ReadSourceFile("DlgMiddlePromptState.xml"));
        m_pState = LoadWorld<DlgMiddlePromptState>("DlgMiddlePromptState.xml");
        ASSERT_NE(m_pState, nullptr);
    }
    bool PathShown() const { return m_pState->GetAutoPathLabel()->IsVisible(); }
    bool FightShown() const { return m_pState->GetAutoFightLabel()->IsVisible(); }
    DlgMiddlePromptState* m_pState = nullptr;
};

TEST_F(DlgMiddlePromptStateTest, EachLabelIsBoundAndTheWindowIsPublished)
{
    EXPECT_EQ(g_pDlgMiddlePromptState, m_pState);
    EXPECT_FALSE(PathShown());
    EXPECT_FALSE(FightShown());
    EXPECT_FALSE(m_pState->GetHidePlayersLabel()->IsVisible());
    for (const char* control : {"DlgMiddlePromptState_AutoPathLabel", "DlgMiddlePromptState_AutoFightLabel",
                                "DlgMiddlePromptState_HidePlayersLabel"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgMiddlePromptState.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgMiddlePromptState>("Broken.xml"), nullptr);
        // This window fails without a line of its own.
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

TEST_F(DlgMiddlePromptStateTest, AutoBattleHidesTheAutoPathUntilItEnds)
{
    m_pState->SetAutoPath(1);
    EXPECT_TRUE(PathShown());
    EXPECT_FALSE(FightShown());
    m_pState->SetAutoFight(1);
    EXPECT_FALSE(PathShown());
    EXPECT_TRUE(FightShown());
    // A path set while fighting waits.
    m_pState->SetAutoPath(1);
    EXPECT_FALSE(PathShown());
    m_pState->SetAutoFight(0);
    EXPECT_TRUE(PathShown());
    EXPECT_FALSE(FightShown());
    m_pState->SetAutoPath(0);
    EXPECT_FALSE(PathShown());
    // Fighting ends with no path: nothing is shown.
    m_pState->SetAutoFight(1);
    m_pState->SetAutoFight(0);
    EXPECT_FALSE(PathShown());
    EXPECT_FALSE(FightShown());
}

TEST_F(DlgMiddlePromptStateTest, TheHideModesSetTheLabelAndItsCaption)
{
    CHUDLabel* label = m_pState->GetHidePlayersLabel();
    const std::u16string models = GetHUDString("IDS_PLAYER_VIS_STATE_HIDE_MODEL");
    const std::u16string plates = GetHUDString("IDS_PLAYER_VIS_STATE_HIDE_MODEL_HUD");
    ASSERT_NE(models, plates);
    const struct {
        int32_t mode;
        bool shown;
        std::u16string caption;
    } cases[] = {
        {1, true, models},
        {0, false, models},
        {2, true, plates},
        // Any other mode shows the label with the caption it had.
        {3, true, plates},
        {-4, true, plates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMiddlePromptHideMode(c.mode);
        EXPECT_EQ(m_pState->GetHideMode(), c.mode);
        EXPECT_EQ(label->IsVisible(), c.shown);
        EXPECT_EQ(label->GetCaption(), c.caption);
    }
}

} // namespace
