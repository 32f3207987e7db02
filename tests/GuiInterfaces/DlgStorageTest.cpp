// The warehouse: built from its layout (a missing control fails it without
// a log line), its pages and their flags in the profile, the open-slot
// button and its question, tidying once a minute, item moves to the bag and
// between slots, locks, and the server's show and hide.
#include "ItemTestSupport.h"
#include "AccountProfileTestSupport.h"

#include <string>
#include <vector>

#include "BagItemActions.h"
#include "DlgStorage.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDSlot.h"
#include "KyvTime.h"
#include "LoginProfiles.h"
#include "PlayerStatus.h"
#include "SlotObject.h"
#include "UserProfile.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kStorageTestItem = 7100;

class DlgStorageTest : public itemtest::ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgStorage.xml", logintest::ReadSourceFile("DlgStorage.xml"));
        // The page flags are saved to and read from this global profile, so it needs a file of its
        // own in the bed's folder before any login or logout notice.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/storage.xml").c_str()), 1);
        m_ItemData.AddItem(kStorageTestItem, 3).iStackCount = 20;
        // Container 2 is the bag, with ten places; the warehouse is container 4.
        m_Items.Resize(2, 10);
        m_pStorage = LoadWorld<DlgStorage>("DlgStorage.xml");
        ASSERT_NE(m_pStorage, nullptr);
        // Drops whatever loading sent, so the tests count only their own requests.
        ClearSent();
    }
    void TearDown() override
    {
        // The profile is global and outlives the fixture. It is reset last, after the base has
        // finished with the window.
        ItemWindowTest::TearDown();
        ResetAccountProfileForTest();
    }
    // The server's notice: 1 shows the warehouse, 0 hides it.
    void Control(uint32_t show)
    {
        Notify(INLMSG_GS2C_GUI_STORAGE_CONTROL, [show](IMessageWriter& w) { w.WriteBits(show, 32); });
    }
    // The first y below a window, in the coordinates of its parent: y 40 and height 100 give 140.
    // Pages and the Tidy button can be compared this way because they share the dialog as parent.
    int32_t Bottom(const CHUDWindow* window) const { return window->GetRect().y + window->GetRect().height; }

    DlgStorage* m_pStorage = nullptr;
};

} // namespace

TEST_F(DlgStorageTest, BuildsFromItsLayoutAndAMissingControlFailsItSilently)
{
    EXPECT_EQ(g_pDlgStorage, m_pStorage);
    const struct {
        // The first two pages hold thirty places each, but place 80 is already on page 3 where 80
        // / 30 would give 2. A page can therefore not be found by dividing by thirty.
        int32_t position, page;
    } places[] = {{0, 0}, {29, 0}, {30, 1}, {59, 1}, {60, 2}, {80, 3}, {99, 3}};
    for (const auto& p : places) {
        CHUDSlot* slot = m_pStorage->GetSlot(p.position);
        ASSERT_NE(slot, nullptr) << p.position;
        EXPECT_EQ(slot->GetParent(), m_pStorage->GetPage(p.page)) << p.position;
        EXPECT_EQ(GetSlotContainer(slot), 4u);
        EXPECT_EQ(GetSlotIndex(slot), p.position);
    }
    // One control of each sort: a page box, a page panel, a slot of the last page and both
    // buttons.
    for (const char* control : {"DlgStorage_ChkPage3", "DlgStorage_2", "DlgStorage_4_Slot19", "DlgStorage_BtnTidy",
                                "DlgStorage_BtnOpenSlot"}) {
        m_pBed->WriteFile("HUD/DlgStorage.xml", LayoutWithout("DlgStorage.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgStorage>("DlgStorage.xml"), nullptr) << control;
        // The load has to fail without the log line that other windows write for a missing
        // control.
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            EXPECT_EQ(line.find("Load Control Failed"), std::string::npos) << control;
    }
}

TEST_F(DlgStorageTest, PagesFollowTheirBoxesAndTheProfileKeepsThemPerCharacter)
{
    // No saved flags: page 1 alone, the dialog as tall as it plus Tidy's
    // margin.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    CHUDPanel* first = m_pStorage->GetPage(0);
    for (int32_t page = 1; page < DlgStorage::kPageCount; ++page)
        EXPECT_FALSE(m_pStorage->GetPage(page)->IsVisible()) << page;
    EXPECT_EQ(m_pStorage->GetTidyButton()->GetRect().y, Bottom(first));
    EXPECT_EQ(m_pStorage->GetRect().height, Bottom(first) + m_pStorage->GetBottomMargin());
    EXPECT_GT(m_pStorage->GetBottomMargin(), 0);

    // Page 1 cannot be folded.
    m_pStorage->GetPageBox(0)->SetCheck(0);
    // SetCheck only changes the box; event 109 makes the dialog act on it, here by checking the
    // box again.
    m_pStorage->GetPageBox(0)->RaisePlainEvent(109);
    EXPECT_EQ(m_pStorage->GetPageBox(0)->GetCheck(), 1);

    // Pages 2 and 4 unfold below each other.
    m_pStorage->GetPageBox(1)->SetCheck(1);
    // Only box 3 raises the event, yet page 1 unfolds too: one event lays out the pages from the
    // state of every box.
    m_pStorage->GetPageBox(3)->SetCheck(1);
    m_pStorage->GetPageBox(3)->RaisePlainEvent(109);
    CHUDPanel* second = m_pStorage->GetPage(1);
    CHUDPanel* fourth = m_pStorage->GetPage(3);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FALSE(m_pStorage->GetPage(2)->IsVisible());
    EXPECT_EQ(second->GetRect().y, Bottom(first) + m_pStorage->GetPageGap());
    // The folded page between them takes neither height nor gap, so the fourth page follows the
    // second directly.
    EXPECT_EQ(fourth->GetRect().y, Bottom(second) + m_pStorage->GetPageGap());
    EXPECT_EQ(m_pStorage->GetTidyButton()->GetRect().y, Bottom(fourth));

    // Logout saves bit 0 and the unfolded pages; login reads them back.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    int saved = 0;
    ASSERT_TRUE(g_ProfileAccount.GetSetting("Char_7_LastStoragePageFlag", saved));
    // Bit n stands for page index n, so 0b1011 is pages 0, 1 and 3.
    EXPECT_EQ(saved, 0b1011);
    // Bits 0 and 2, a set that differs from the pages now open, so the checks below can pass only
    // if login reads the profile again.
    g_ProfileAccount.SetSetting("Char_7_LastStoragePageFlag", 0b0101);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(second->IsVisible());
    EXPECT_TRUE(m_pStorage->GetPage(2)->IsVisible());
    EXPECT_FALSE(fourth->IsVisible());
}

TEST_F(DlgStorageTest, TheOpenButtonStandsOnTheFirstClosedPlaceAndAsksItsPrice)
{
    m_pStorage->GetPageBox(1)->SetCheck(1);
    // Places 40 and 41 lie on page index 1, which has to be unfolded for the button to stand
    // there. SetCheck raises no event, so the layout is run by hand.
    m_pStorage->LayoutPages();
    // Costs are keyed by container and place: 40 is free, 41 costs 250.
    m_ItemData.m_OpenCosts[{4, 40}] = OpenSlotsCost{4, 40, 0, 0};
    m_ItemData.m_OpenCosts[{4, 41}] = OpenSlotsCost{4, 41, 250, 3};
    const struct {
        int32_t opened;
        // With 60 open, the next place is on the folded page index 2, so the button hides. With
        // 100 open there is no next place.
        bool shown;
    } cases[] = {{40, true}, {41, true}, {60, false}, {100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        m_Objects.m_Player.SetWordAt(25, uint32_t(c.opened));
        // Word 25 of the player holds the number of open places, and the notice for a changed word
        // is 768 plus its index. The dialog follows the notice, so the word has to be set first.
        Notify(768 + 25);
        EXPECT_EQ(m_pStorage->GetOpenedCount(), c.opened);
        EXPECT_EQ(m_pStorage->GetOpenSlotButton()->IsVisible(), c.shown);
        // Places run from 0 to 99, so with 100 open there is no slot at index c.opened to look at.
        if (c.opened < 100) {
            EXPECT_TRUE(m_pStorage->GetSlot(c.opened - 1)->IsEnable());
            EXPECT_FALSE(m_pStorage->GetSlot(c.opened)->IsEnable());
        }
        if (c.shown) {
            const CHUDSlot* target = m_pStorage->GetSlot(c.opened);
            const HUD_POSITION origin = target->GetParent()->GetPos();
            // The slot's rectangle is relative to its page while the button lies in the dialog, so
            // the page's position is added.
            EXPECT_EQ(m_pStorage->GetOpenSlotButton()->GetRect().x, origin.x + target->GetRect().x);
            EXPECT_EQ(m_pStorage->GetOpenSlotButton()->GetRect().y, origin.y + target->GetRect().y);
        }
    }
    // The free place is asked as free; the priced one with its cost; only
    // OK asks the server, and nothing changes until it answers.
    Control(1);
    m_Objects.m_Player.SetWordAt(25, 40);
    Notify(768 + 25);
    // Answer 1 is OK; the 8 given to the second question declines it.
    AnswerBox(1);
    m_pStorage->GetOpenSlotButton()->Click();
    m_Objects.m_Player.SetWordAt(25, 41);
    Notify(768 + 25);
    AnswerBox(8);
    m_pStorage->GetOpenSlotButton()->Click();
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0], Text("IDS_DLG_PACKAGE_OPENSLOTFREE"));
    EXPECT_NE(m_Boxes[1].find(FormatMoney(250, false, 0)), std::u16string::npos);
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The body is the container and the place: only the free place 40 was asked for.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_REQUEST_OPENSLOT, 4, 40}));
    EXPECT_EQ(m_pStorage->GetOpenedCount(), 41);
}

// An OK after the warehouse closed, or after another place opened, opens
// no paid place.
TEST_F(DlgStorageTest, AnOkAfterTheWarehouseClosedOpensNoPlace)
{
    m_pStorage->GetPageBox(1)->SetCheck(1);
    m_pStorage->LayoutPages();
    // Both places cost the same, so after the change only the place itself tells that the question
    // is out of date.
    m_ItemData.m_OpenCosts[{4, 41}] = OpenSlotsCost{4, 41, 250, 3};
    m_ItemData.m_OpenCosts[{4, 42}] = OpenSlotsCost{4, 42, 250, 3};
    const struct {
        const char* what;
        bool closes;
    } cases[] = {{"the warehouse closed", true}, {"another place opened", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Control(1);
        m_Objects.m_Player.SetWordAt(25, 41);
        Notify(768 + 25);
        ASSERT_TRUE(m_pStorage->GetOpenSlotButton()->IsVisible());
        ClearSent();
        // The list of boxes grows across cases; clearing it keeps the count below at one for each.
        m_Boxes.clear();
        // The callback runs while the question is open, before its OK is delivered, so the OK
        // meets a warehouse that has changed since it was asked.
        AnswerBox(1, u"", [&] {
            if (c.closes) {
                Control(0);
            } else {
                m_Objects.m_Player.SetWordAt(25, 42);
                Notify(768 + 25);
            }
        });
        m_pStorage->GetOpenSlotButton()->Click();
        ASSERT_EQ(m_Boxes.size(), 1u);
        // The list need not be empty, since hiding the warehouse sends a request of its own. Only
        // the one that opens a place must be absent.
        for (const auto& request : Requests())
            EXPECT_NE(request.words[1], uint32_t(INLMSG_REQUEST_OPENSLOT));
    }
}

TEST_F(DlgStorageTest, TidyingPausesTheButtonForAMinuteWhateverContainerTheAnswerNames)
{
    m_pStorage->GetTidyButton()->Click();
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ARRANGE_PACK, 4}));
    // A zero answer leaves the button.
    Notify(INLMSG_TIDY_ITEM_RESPONSE, [](IMessageWriter& w) {
        // The first word names the container, the second is the result: 0 here means that nothing
        // was tidied.
        w.WriteBits(4, 32);
        w.WriteBits(0, 32);
    });
    EXPECT_TRUE(m_pStorage->GetTidyButton()->IsEnable());
    Notify(INLMSG_TIDY_ITEM_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
    });
    EXPECT_FALSE(m_pStorage->GetTidyButton()->IsEnable());
    // 59000 ms is short of the minute; the 1500 added below make 60500, just past it.
    m_pBed->AdvanceClock(59000);
    CTimerList::GetInstance()->Update();
    EXPECT_FALSE(m_pStorage->GetTidyButton()->IsEnable());
    m_pBed->AdvanceClock(1500);
    CTimerList::GetInstance()->Update();
    EXPECT_TRUE(m_pStorage->GetTidyButton()->IsEnable());
}

TEST_F(DlgStorageTest, ItemsGoToTheBagAndBetweenSlotsAndLockedPlacesCannotBeDragged)
{
    // Opens all hundred places, so that slot 70 further down can take a drop.
    m_Items.Resize(4, 100);
    m_Items.Put(4, 5, kStorageTestItem, 7);
    m_Items.Put(4, 6, kStorageTestItem, 1);
    // Fills bag place 0, which makes place 1 the first empty one and the expected target of the
    // right click.
    m_Items.Put(2, 0, kStorageTestItem, 1);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(4, 32); });
    EXPECT_EQ(m_pStorage->GetOpenedCount(), 100);
    CHUDSlot* slot = m_pStorage->GetSlot(5);
    ASSERT_NE(slot->GetObject(), nullptr);

    // Right-click: to the first empty bag place with the whole stack.
    slot->RaisePlainEvent(kSlotEventRightClick);
    auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // After the message id come source container and place, target container and place, and the
    // count: 7 from place 5 of container 4 to place 1 of container 2.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ITEMMOVE, 4, 5, 2, 1, 7}));

    // A drop on another warehouse slot moves it there; a drop on nothing
    // only clears the done flag.
    ClearSent();
    {
        CSlotDragData data;
        CHUDDragMessage drag(slot, &data);
        drag.Drop(m_pStorage->GetSlot(70));
        // Flag 4 is the done flag, set when the drop was taken.
        EXPECT_NE(drag.TestResultFlags(4), 0);
    }
    sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Place 5 with its 7 is the source again: the right click only sent a request, and the item
    // stays until the server moves it.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_C2D_ITEMMOVE, 4, 5, 4, 70, 7}));

    // The drop query: a bag or warehouse slot takes it, a locked slot and
    // nothing at all refuse with their texts.
    const auto query = [slot](CHUDWindow* target) {
        // Each query gets a fresh drag, so no result carries over from the one before.
        CSlotDragData data;
        CHUDDragMessage drag(slot, &data);
        return drag.CanDrop(target);
    };
    EXPECT_TRUE(query(m_pStorage->GetSlot(6)));
    // The lock is only data until the notice tells the dialog to read it again, and the same holds
    // when it is cleared below.
    m_Items.m_Locked.insert({4, 6});
    Notify(INLMSG_ITEM_LOCK_INFO_UPDATE, [](IMessageWriter& w) { w.WriteBits(4, 32); });
    EXPECT_FALSE(m_pStorage->GetSlot(6)->CanDrag());
    EXPECT_EQ(m_pStorage->GetSlot(6)->GetObjectState() & 2, 2);
    EXPECT_FALSE(query(m_pStorage->GetSlot(6)));
    EXPECT_FALSE(query(m_pStorage->GetTidyButton()));
    m_Items.m_Locked.clear();
    Notify(INLMSG_ITEM_LOCK_INFO_UPDATE, [](IMessageWriter& w) { w.WriteBits(4, 32); });
    EXPECT_TRUE(m_pStorage->GetSlot(6)->CanDrag());

    // While moves are blocked, nothing goes out.
    BlockItemActions();
    ClearSent();
    slot->RaisePlainEvent(kSlotEventRightClick);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DlgStorageTest, TheServerShowsAndHidesItWithTheWarehouseStatus)
{
    Control(1);
    EXPECT_TRUE(m_pStorage->IsVisible());
    // The player carries status 1006 exactly as long as the warehouse is shown.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1006});
    ClearSent();
    Control(0);
    EXPECT_FALSE(m_pStorage->IsVisible());
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Hiding it reports back to the server even though the server asked for it; word 1 is the
    // message id.
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    // Escape hides it too.
    Control(1);
    CHUDKeyMessage escape(VK_ESCAPE, 0);
    m_pStorage->OnKeyDown(&escape);
    EXPECT_FALSE(m_pStorage->IsVisible());
}
