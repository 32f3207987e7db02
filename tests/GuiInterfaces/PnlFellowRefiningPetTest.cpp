// The partner state panel on its layout: every control needed, the display
// of the own and a friend's partner (name, level, experience, stars, the
// buttons the owner may use), the cure and free requests, and the same
// owner shown twice asking nothing more.
#include "FellowTestSupport.h"

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"
#include "PnlFellowRefiningCnt.h"
#include "PnlFellowRefiningPet.h"
#include "TKyvMessageBox.h"

namespace {

using fellowtest::FellowWindowTest;

// Loads the partner windows with template 900 known and keeps the state panel in m_pPet. Tests
// change a record in m_Partners first and show its owner afterwards, so that the panel reads the
// new values.
class PnlFellowRefiningPetTest : public FellowWindowTest {
protected:
    void SetUp() override
    {
        FellowWindowTest::SetUp();
        m_Data.AddPartner(900, 6);
        LoadFellowWindows();
        m_pPet = m_pFellow->GetRefiningPanel()->GetStatePanel();
        // The panel reached through the window and the one the global points at must be the same
        // object.
        ASSERT_EQ(m_pPet, g_pPnlFellowRefiningPet);
    }
    void TearDown() override
    {
        // A test that fails halfway can leave its question open, so the boxes go before the base
        // takes down the rest.
        CloseKyvBoxes(kScreenWorld);
        FellowWindowTest::TearDown();
    }

    // Counts the requests that ask for a partner model. The message id is the second word, hence
    // the size check before words[1] is read.
    size_t ModelRequests() const
    {
        size_t count = 0;
        for (const worldtest::Request& r : Requests())
            if (r.words.size() >= 2 && r.words[1] == uint32_t(INLMSG_C2D_PARTNER_CREATE_GUI_OBJ))
                ++count;
        return count;
    }
    // Counts the visible star pictures without looking at which ones they are, so a gap in the row
    // would not show here.
    int32_t StarsShown() const
    {
        int32_t shown = 0;
        for (int32_t i = 0; i < 5; ++i)
            shown += m_pPet->GetStar(i)->IsVisible() ? 1 : 0;
        return shown;
    }
    // Shows the character afresh.
    void Show(uint32_t charId)
    {
        // The panel asks nothing when the owner it already shows is shown again, so another id
        // goes in between: 2 when the wanted one is 1, otherwise 1.
        m_pPet->ShowCharacter(charId == 1 ? 2 : 1);
        m_pPet->ShowCharacter(charId);
    }

    PnlFellowRefiningPet* m_pPet = nullptr;
};

TEST_F(PnlFellowRefiningPetTest, EveryControlIsNeeded)
{
    // One element, such as star 4 or equipment slot 2, stands for its whole numbered group.
    const struct {
        const char* control;
        const char* member;
    } controls[] = {{"DlgFellow_Property_State_Frm", "m_pFrm"},
                    {"DlgFellow_Property_State_SlotFellow", "m_pSlotFellow"},
                    {"DlgFellow_Property_State_PbrFellowEXP", "m_pPbrFellowEXP"},
                    {"DlgFellow_Property_State_Mpic", "m_pMpic"},
                    {"DlgFellow_Property_State_SlotEquip_2", "m_pSlotEquips[2]"},
                    {"DlgFellow_Property_State_PicStar_4", "m_pPicStars[4]"},
                    {"DlgFellow_Property_State_BtnNote", "m_pBtnOperateLog"}};
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        // The control is taken out of the state panel's layout while the outer window is the one
        // loaded: a single missing control in the nested panel must make the whole window fail.
        m_pBed->WriteFile("HUD/DlgFellow_Property_State.xml", LayoutWithout("DlgFellow_Property_State.xml", c.control));
        // Clears the lines of the previous pass, so that the check below sees only what this load
        // logs.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellow>("DlgFellow.xml"), nullptr);
        // The expected text stops before the line number, which may change freely.
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member +
                               ", File GuiInterfaces\\PnlFellowRefiningPet, Line "));
    }
}

// Stars are the star value over 30: 149 shows four, 150 five.
TEST_F(PnlFellowRefiningPetTest, StarsFollowTheStarValue)
{
    // 29 and 30, and 149 and 150, sit on either side of a step; 400 would be 13 stars but there
    // are five pictures.
    const struct {
        uint32_t value;
        int32_t stars;
    } cases[] = {{0, 0}, {29, 0}, {30, 1}, {149, 4}, {150, 5}, {400, 5}};
    // The reference leads to the stored record, so setting nValue13 in the loop changes what the
    // next Show reads.
    PartnerRecord& record = m_Partners.AddDetail(kPlayer, 900, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        record.nValue13 = c.value;
        Show(kPlayer);
        EXPECT_EQ(StarsShown(), c.stars);
        // The label counts every 30, also beyond the five pictures.
        std::u16string label;
        // Whole division: 149 gives 4, and 400 gives 13 although only five pictures are lit.
        FormatW(label, GetHUDString("IDS_DLG_FELLOW_PROPERTY_LBLSTAR").c_str(), int32_t(c.value / 30));
        EXPECT_EQ(m_pPet->GetStarLabel()->GetCaption(), label);
    }
}

// Freeing is offered from level 30, for the own partner only; renaming only
// for the own partner.
TEST_F(PnlFellowRefiningPetTest, OnlyTheOwnerRenamesAndFreesFromLevelThirty)
{
    // The first row fails on the level alone and the last on the owner alone, so each condition is
    // tested separately.
    const struct {
        uint32_t owner;
        uint32_t level;
        bool rename;
        bool free;
    } cases[] = {{kPlayer, 29, true, false}, {kPlayer, 30, true, true}, {21, 30, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << "/" << c.level);
        // The player gets a second record at level 30, which has to replace the one at level 29
        // for the level label to match.
        m_Partners.AddDetail(c.owner, 900, c.level, "Moss");
        Show(c.owner);
        EXPECT_EQ(m_pPet->GetNameLabel()->GetCaption(), u"Moss");
        EXPECT_EQ(m_pPet->GetLevelLabel()->GetCaption(), std::u16string(c.level == 29 ? u"29" : u"30"));
        EXPECT_EQ(m_pPet->GetRenameButton()->IsVisible(), c.rename);
        EXPECT_EQ(m_pPet->GetFreeButton()->IsVisible(), c.free);
    }
    // A friend's partner slot shows an object made from the record.
    EXPECT_NE(m_pPet->GetPartnerSlot()->GetObject(), nullptr);
}

// The experience within the level: 150 of levels 2 (100) to 3 (300) is 50
// of 200; a level that needs nothing shows 0 %.
TEST_F(PnlFellowRefiningPetTest, TheExperienceBarShowsTheLevelsShare)
{
    m_Data.AddRaceLevel(2, 100);
    m_Data.AddRaceLevel(3, 300);
    // The caption takes the percentage, 50 / 200 = 25.0, while the bar's progress stays the plain
    // amount of 50.
    m_Partners.AddDetail(kPlayer, 900, 3).nExperience = 150;
    Show(kPlayer);
    CHUDProgressBar* bar = m_pPet->GetExpBar();
    std::u16string caption;
    FormatW(caption, GetHUDString("IDS_DLG_FELLOW_PROPERTY_EXPPROGRESS").c_str(), 25.0);
    EXPECT_EQ(bar->GetCaption(), caption);
    EXPECT_EQ(bar->GetProgress(), 50);

    // Level 3 now starts where level 2 does, so the span is 100 - 100 = 0 and the share must come
    // out as 0 without a division by it.
    m_Data.AddRaceLevel(3, 100);
    m_Partners.m_Details[kPlayer].nExperience = 100;
    Show(kPlayer);
    FormatW(caption, GetHUDString("IDS_DLG_FELLOW_PROPERTY_EXPPROGRESS").c_str(), 0.0);
    EXPECT_EQ(bar->GetCaption(), caption);
}

// The button depends on nStatus: hidden for the fresh record, visible once it is 2. That same 2
// travels as the last word of the request.
TEST_F(PnlFellowRefiningPetTest, TheActionButtonCuresTheBadState)
{
    m_Partners.AddDetail(kPlayer, 900, 5);
    Show(kPlayer);
    EXPECT_FALSE(m_pPet->GetActionButton()->IsVisible());
    m_Partners.m_Details[kPlayer].nStatus = 2;
    Show(kPlayer);
    ASSERT_TRUE(m_pPet->GetActionButton()->IsVisible());
    // Showing the partner has sent requests of its own; they are dropped so that the click's
    // request is the only one counted.
    ClearSent();
    m_pPet->GetActionButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_PARTNER_CLEAR_BADSTATUS, kPlayer, kPlayer, 2}));
}

// The box offers 80 % of the experience, whole: 1,001 gives 800.
TEST_F(PnlFellowRefiningPetTest, FreeingOffersEightTenthsOfTheExperience)
{
    m_Items.Put(1, 14, 900, "PAL");
    // Level 30 is the lowest at which the free button shows. 1001 * 0.8 is 800.8, and the fraction
    // is dropped.
    m_Partners.AddDetail(kPlayer, 900, 30).nExperience = 1001;
    Show(kPlayer);
    ClearSent();
    m_pPet->GetFreeButton()->Click();
    std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
    ASSERT_EQ(boxes.size(), 1u);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_PACKAGE_FREEPARTNER").c_str(), 800);
    EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), text);
    // The click only asks; the request goes out with OK. It holds nothing after the message id,
    // neither owner nor partner.
    EXPECT_TRUE(Requests().empty());
    boxes[0]->PressButton(kKyvBoxOK);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_PARTNER_FREE}));
}

// Follows the running count of model requests: a new owner adds one, the same owner none, and an
// update adds one only if it names the owner on show.
TEST_F(PnlFellowRefiningPetTest, TheSameOwnerShownAgainAsksNothing)
{
    m_Partners.AddDetail(kPlayer, 900, 5);
    m_Partners.AddDetail(21, 900, 6);
    m_pPet->ShowCharacter(21);
    EXPECT_EQ(ModelRequests(), 1u);
    // Nothing was cleared in this test, so index 0 also shows that loading the windows sent no
    // request.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_PARTNER_CREATE_GUI_OBJ, 21}));
    m_pPet->ShowCharacter(21);
    EXPECT_EQ(ModelRequests(), 1u);
    m_pPet->ShowOwnPartner();
    EXPECT_EQ(ModelRequests(), 2u);
    // Going back to the own partner moves the selection in the friend list along with it.
    EXPECT_EQ(m_pFriends->GetSelectedCharacter(), int32_t(kPlayer));

    // An update of the shown owner refreshes it; another's does not.
    Notify(INLMSG_O2C_PARTNER_UPDATE, [](IMessageWriter& w) { w.WriteBits(21, 32); });
    // 21 was on show earlier but has been replaced by the player, so its update no longer matters.
    EXPECT_EQ(ModelRequests(), 2u);
    Notify(INLMSG_O2C_PARTNER_UPDATE, [](IMessageWriter& w) { w.WriteBits(kPlayer, 32); });
    EXPECT_EQ(ModelRequests(), 3u);
    // A short notification is ignored.
    Notify(INLMSG_O2C_PARTNER_UPDATE);
    EXPECT_EQ(ModelRequests(), 3u);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    // Logging out forgets the owner, with -1 for nobody, and empties the labels' name.
    EXPECT_EQ(m_pPet->GetShownId(), -1);
    EXPECT_TRUE(m_pPet->GetNameLabel()->GetCaption().empty());
}

} // namespace
