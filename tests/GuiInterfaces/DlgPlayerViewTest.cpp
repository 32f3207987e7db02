// The player view on its layout and its equipment page: the caption and VIP
// marks of the viewed character, showing by the page's answer, the model,
// the tabs, help and close, and the view asked again after a map change.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "DlgPlayerHint.h"
#include "DlgPlayerView.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDModelPicture.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "KyvFormat.h"
#include "PanelPlayerViewEquipment.h"
#include "PlayerViewSpec.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

// Titles are looked up by id and an unknown one gives nullptr, which is how a VIP id without a
// title ends up with no mark.
class CTitleData final : public CDataTemplate {
public:
    std::map<uint32_t, TitleTemplate> m_Titles;
    // Every race and level has a row: the equipment page needs one to show.
    RaceLevelTemplate m_Level{};
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t, int32_t) const override { return &m_Level; }
    const TitleTemplate* GetTitleTemplate(uint32_t id) const override
    {
        auto it = m_Titles.find(id);
        return it == m_Titles.end() ? nullptr : &it->second;
    }
    void AddTitle(uint32_t id, uint32_t colour)
    {
        TitleTemplate title;
        std::memset(static_cast<void*>(&title), 0, sizeof(title));
        title.nTitleId = id;
        title.nColor = colour;
        m_Titles[id] = title;
    }
};

// The dialog reads the record through a reference, so Set only prepares the data; nothing changes
// on screen until an observer response is notified.
class CViewed final : public CPlayerViewSpec {
public:
    ObserverCharInfoEntry m_Record;
    const ObserverCharInfoEntry& GetViewedCharInfo() override { return m_Record; }
    void Set(uint64_t id, const char* name, uint32_t profession, uint32_t gameVip, uint32_t pellixVip)
    {
        // Starting from a new entry keeps the name and values of the previous case out of this
        // one.
        m_Record = ObserverCharInfoEntry();
        m_Record.nObjectId = id;
        std::strncpy(m_Record.szText3, name, sizeof(m_Record.szText3) - 1);
        // The values are four bytes each and begin at +216, so index 3 lies at 216 + 12 = 228 and
        // index 4 at 216 + 16 = 232.
        m_Record.dwValues2[0] = profession; // +216
        m_Record.dwValues2[3] = gameVip;    // +228
        m_Record.dwValues2[4] = pellixVip;  // +232
    }
};

class DlgPlayerViewTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // Both layouts must be there before the dialog loads, because it creates its equipment
        // page itself and is not made without it.
        for (const char* layout : {"DlgPlayerView.xml", "DlgPlayerView_Equipment.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Titles;
        g_pPlayerViewSpec = &m_Viewed;
        // Ids 11 and 12 are the only known titles, so any other VIP id shows no mark.
        m_Titles.AddTitle(11, 10000);
        m_Titles.AddTitle(12, 10000);
        m_pView = LoadWorld<DlgPlayerView>("DlgPlayerView.xml");
        ASSERT_NE(m_pView, nullptr);
        ASSERT_EQ(g_pDlgPlayerView, m_pView);
        m_pPanel = m_pView->GetEquipmentPanel();
        ASSERT_NE(m_pPanel, nullptr);
    }
    void TearDown() override
    {
        g_pPlayerViewSpec = nullptr;
        WorldWindowTest::TearDown();
    }

    // A missing caption reads as empty text, so a test can compare without looking for null first.
    std::u16string Caption() const
    {
        return m_pView->GetCaption() ? m_pView->GetCaption()->GetText() : std::u16string();
    }

    CTitleData m_Titles;
    CViewed m_Viewed;
    DlgPlayerView* m_pView = nullptr;
    PanelPlayerViewEquipment* m_pPanel = nullptr;
};

TEST_F(DlgPlayerViewTest, EveryControlAndThePageAreNeeded)
{
    EXPECT_NE(m_pPanel->GetPreview(), nullptr);
    for (const char* control : {"DlgPlayerView_BtnHelp", "DlgPlayerView_RadTrump", "DlgPlayerView_VipPosFlag"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPlayerView.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        // The page's layout is still whole at this point, so the dialog fails because of its own
        // missing control.
        EXPECT_EQ(LoadWorld<DlgPlayerView>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgPlayerView, Line "));
    }
    // Without the page's layout the dialog is not made either.
    m_pBed->WriteFile("HUD/DlgPlayerView_Equipment.xml", "<nothing/>");
    // The dialog's layout was never altered, only Broken.xml was, so this failure comes from the
    // page. The step stands last because the ruined page would make every load above fail as well.
    EXPECT_EQ(LoadWorld<DlgPlayerView>("DlgPlayerView.xml"), nullptr);
}

TEST_F(DlgPlayerViewTest, TheAnswerNamesThePlayerAndPlacesTheVipMarks)
{
    // The layout holds a marker control whose x is where the first VIP mark goes; reading it here
    // keeps the test free of fixed coordinates.
    const int32_t marker = m_pView->FindChildByName("DlgPlayerView_VipPosFlag")->GetPos().x;
    const int32_t width = m_pView->GetPellixVipPicture()->GetSize().width;
    // The marks close up from the left. If the marker were at 50 and the Pellix mark 20 wide, the
    // game mark would sit at 70 beside it, or at 50 when it is alone. Id 99 has no title and
    // counts as no VIP; gameX is not read when the mark is hidden.
    const struct {
        uint32_t gameVip, pellixVip;
        bool pellixShown, gameShown;
        int32_t gameX;
    } cases[] = {
        {11, 12, true, true, marker + width},
        {11, 0, false, true, marker},
        {99, 12, true, false, 0},
        {0, 0, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gameVip << " " << c.pellixVip);
        m_Viewed.Set(42, "Zed", 3, c.gameVip, c.pellixVip);
        Notify(INLMSG_OBSERVER_RESPONSE);
        EXPECT_TRUE(m_pView->IsVisible());
        std::u16string caption;
        // The expected caption is built from the string table, so the test holds for whatever
        // wording the table has.
        FormatW(caption, GetHUDString("IDS_DLG_PROPERTY_CAPTION").c_str(), std::u16string(u"Zed"),
                GetProfessionName(3));
        EXPECT_EQ(Caption(), caption);
        EXPECT_EQ(m_pView->GetPellixVipPicture()->IsVisible(), c.pellixShown);
        EXPECT_EQ(m_pView->GetGameVipPicture()->IsVisible(), c.gameShown);
        if (c.pellixShown) {
            EXPECT_EQ(m_pView->GetPellixVipPicture()->GetPos().x, marker);
        }
        if (c.gameShown) {
            EXPECT_EQ(m_pView->GetGameVipPicture()->GetPos().x, c.gameX);
        }
    }
    // The page lit its stars: each star carries the stars' tooltip.
    EXPECT_NE(m_pPanel->GetStar(0)->GetTips(), nullptr);
    // Nothing viewed: the caption is cleared and the dialog hides.
    m_Viewed.Set(0, "", 0, 11, 12);
    Notify(INLMSG_OBSERVER_RESPONSE);
    EXPECT_FALSE(m_pView->IsVisible());
    EXPECT_TRUE(Caption().empty());
    EXPECT_FALSE(m_pView->GetPellixVipPicture()->IsVisible());
}

TEST_F(DlgPlayerViewTest, TheModelTabsHelpAndClose)
{
    HOBJECT model = m_pBed->Engine().CreateTestObject("viewed");
    // No character has been viewed yet, so the page takes the model without waiting for an
    // observer response.
    Notify(INLMSG_S2C_GUI_PLAYERVIEW, [model](IMessageWriter& w) { w.WriteObject(model); });
    EXPECT_EQ(m_pPanel->GetPreview()->GetModel(), model);

    m_Viewed.Set(42, "Zed", 3, 0, 0);
    Notify(INLMSG_OBSERVER_RESPONSE);
    ASSERT_TRUE(m_pView->IsVisible());
    // The talisman tab hides the equipment page, the equipment tab shows it.
    m_pView->GetTrumpRadio()->SetCheck(1);
    m_pView->GetTrumpRadio()->RaisePlainEvent(109);
    EXPECT_FALSE(m_pPanel->IsVisible());
    m_pView->GetEquipmentRadio()->SetCheck(1);
    m_pView->GetEquipmentRadio()->RaisePlainEvent(109);
    EXPECT_TRUE(m_pPanel->IsVisible());

    // Help opens the visible page's topic; a page without one opens none.
    ASSERT_NE(LoadGuideBook(), nullptr);
    m_pView->ShowHelp();
    EXPECT_EQ(ShownHelpTopic(), -1);
    // The topic is a property of the page and not of the dialog, and this time it is asked for
    // through the button instead of a direct call.
    m_pPanel->GetProperties().SetInt("HelpID", 77);
    m_pView->FindChildByName("DlgPlayerView_BtnHelp")->RaisePlainEvent(107);
    EXPECT_EQ(ShownHelpTopic(), 77);

    // Closing with the page shown turns the figure back and locks the
    // preview's camera again.
    m_pPanel->FindChildByName("DlgPlayerView_Equipment_BtnTurnLeft")->RaisePlainEvent(7);
    // Turning the figure unlocks the camera, which gives the close below something to undo.
    EXPECT_FALSE(m_pPanel->GetPreview()->IsCameraLocked());
    m_pView->FindChildByName("DlgPlayerView_BtnClose")->RaisePlainEvent(107);
    EXPECT_FALSE(m_pView->IsVisible());
    EXPECT_TRUE(m_pPanel->GetPreview()->IsCameraLocked());
}

TEST_F(DlgPlayerViewTest, LogoutHidesAndAMapChangeAsksAgain)
{
    m_Viewed.Set(42, "Zed", 3, 0, 0);
    // The last request is put ten seconds back, beyond the three-second spacing. Otherwise the
    // missing request below could be due to the spacing, and the wanted one later would be held
    // back.
    LastViewRequestTime() = GetHUDSystem()->GetTime() - 10.0f;
    // Hidden: entering the world asks nothing.
    Notify(INLMSG_C2C_ENTER_WORLD);
    EXPECT_TRUE(Requests().empty());
    Notify(INLMSG_OBSERVER_RESPONSE);
    ASSERT_TRUE(m_pView->IsVisible());
    ClearSent();
    // The dialog is open now, so the same event hides it and asks for Zed again by name.
    Notify(INLMSG_C2C_ENTER_WORLD);
    EXPECT_FALSE(m_pView->IsVisible());
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_GE(sent[0].words.size(), 3u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_OBSERVER_REQUEST));
    // The name's bytes fill the word from the low end: 'Z', 'e' and 'd' are 0x5A, 0x65 and 0x64,
    // giving 0x0064655A with the closing zero on top.
    EXPECT_EQ(sent[0].words[2], uint32_t('Z') | uint32_t('e') << 8 | uint32_t('d') << 16);

    // The answer to the repeated request opens the dialog again, so the logout has a visible
    // window to hide.
    Notify(INLMSG_OBSERVER_RESPONSE);
    ASSERT_TRUE(m_pView->IsVisible());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pView->IsVisible());
}

} // namespace
