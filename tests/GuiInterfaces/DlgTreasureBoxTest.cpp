// The treasure box and its prize window on their layouts: the requests of
// one box field by field, the wheel that stops on the prize whatever the
// frame rate, the take flag of the player's own and of forced closes, the
// destination choice kept in the profile, and the prize rows with their
// day counts.
#include "WorldWindowTestSupport.h"
#include "AccountProfileTestSupport.h"

#include <cstdio>

#include "DataRecords.h"
#include "BagItemActions.h"
#include "DataTemplate.h"
#include "DlgTreasureBox.h"
#include "DlgTreasurePrize.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "ItemDAO.h"
#include "KyvFormat.h"
#include "LoginProfiles.h"
#include "RouletteSpec.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "UserProfile.h"

namespace {

using worldtest::WorldWindowTest;

// The id in the box item's template; Arrive and the bag test hand out this id, so the window can
// look the box up through CTreasureTestData.
constexpr uint32_t kTreasureTestBox = 9001;
constexpr uint32_t kTreasureTestPrizeItem = 9100;
// Written into the box template's iReuseD and the rewards' nRouletteType; a reward reaches the
// prize window only when the two agree.
constexpr int32_t kTreasureTestType = 5;

// Stands in for the game's tables. The reward list takes addresses of elements of m_Rewards, so
// the two containers must be changed together: whatever moves or removes a reward also has to
// rebuild or clear the list.
class CTreasureTestData final : public CDataTemplate {
public:
    std::vector<ItemTemplate> m_Items;
    std::vector<RouletteRewardTemplate> m_Rewards;
    RecordList<RouletteRewardTemplate> m_RewardList;

    // Searches by id and returns null for an unknown one. The reward for item 4242 relies on that
    // null to test a prize without a template.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        for (const ItemTemplate& item : m_Items)
            if (item.nTemplateId == id)
                return &item;
        return nullptr;
    }
    const RecordList<RouletteRewardTemplate>& GetRouletteRewardList() const override { return m_RewardList; }

    // The roulette type goes into iReuseD and is 0 for ordinary items. The zeroed record leaves
    // nItemType at 0, so a test that needs the bag to treat the item as a box sets it afterwards.
    // A name longer than szName is cut short.
    void AddItem(uint32_t id, const char* name, int32_t rouletteType = 0)
    {
        ItemTemplate item{};
        item.nTemplateId = id;
        item.iIconID = 1;
        item.iReuseD = rouletteType;
        std::snprintf(item.szName, sizeof(item.szName), "%s", name);
        m_Items.push_back(item);
    }
    // As the tests use them, condition 1 is a count of boxes opened today, 2 a rank of the day and
    // 3 a rank of the week, with count as the number needed or the rank. Award type 1 names an
    // item.
    void AddReward(int32_t type, int32_t condition, uint32_t count, uint32_t awardType, uint32_t item)
    {
        RouletteRewardTemplate reward{};
        // Taken before the push, so the ids run 1, 2, 3 in the order of the calls.
        reward.nRewardId = uint32_t(m_Rewards.size() + 1);
        reward.nRouletteType = type;
        reward.nRewardConditionType = condition;
        reward.nConditionParam1 = count;
        reward.nAwardType = awardType;
        reward.nAwardItemId = item;
        m_Rewards.push_back(reward);
        // Rebuilt from scratch on each call, because push_back may move the vector's elements and
        // leave the earlier addresses dangling.
        m_RewardList.clear();
        for (const RouletteRewardTemplate& r : m_Rewards)
            m_RewardList.push_back(&r);
    }
};

class CTreasureTestRoulette final : public CRouletteSpec {
public:
    std::vector<ItemBlock> m_Items;
    const std::vector<ItemBlock>& GetPrizeItems() override { return m_Items; }
};

// The first two are closes by the player, the other three come from outside the window; the take
// flag depends on that difference.
enum class TreasureClose { kButton, kEscape, kGotoMap, kDead, kHidden };

class DlgTreasureBoxTest : public WorldWindowTest {
protected:
    // Drives each close by the route the game would use: a control event, a key, a notification or
    // a direct Show, so the window's own handlers do the work.
    void Close(TreasureClose how)
    {
        switch (how) {
        case TreasureClose::kButton:
            Click(m_pBox->GetCloseButton());
            break;
        // The braces give the key message its own scope; without them the later case labels would
        // jump over its initialisation and not compile.
        case TreasureClose::kEscape: {
            CHUDKeyMessage key(27, 0);
            m_pBox->OnKeyDown(&key);
            break;
        }
        case TreasureClose::kGotoMap:
            Notify(INLMSG_NOTIFY_GOTO_MAP);
            break;
        case TreasureClose::kDead:
            Notify(INLMSG_S2C_PLAYER_DEAD);
            break;
        case TreasureClose::kHidden:
            m_pBox->Show(false);
            break;
        }
    }
    // The order matters: the base class makes the test bed, then the layouts, tables and profile
    // are put in place, and the windows are loaded last because loading reads them. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgTreasureBox.xml", "DlgTreasurePrize.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Data.AddItem(kTreasureTestBox, "Lucky box", kTreasureTestType);
        m_Data.AddItem(kTreasureTestPrizeItem, "Prize");
        // Room for 16 rewards keeps their addresses stable while a test adds them; the largest
        // test adds 11.
        m_Data.m_Rewards.reserve(16);
        g_pDataTemplate = &m_Data;
        // One prize for each slot index from 0 to 16. All share one template, so the tests tell
        // slots apart by index and not by content.
        for (int i = 0; i < 17; ++i) {
            ItemBlock item{};
            item.nTemplateId = kTreasureTestPrizeItem;
            m_Roulette.m_Items.push_back(item);
        }
        g_pRouletteSpec = &m_Roulette;
        // The box takes its destination choice from this profile when it loads, so the profile
        // must exist first. A new one leaves the package radio button checked.
        ASSERT_EQ(g_ProfileAccount.Create((m_pBed->GameFolder() + "/Treasure.xml").c_str()), 1);
        m_pPrize = LoadWorld<DlgTreasurePrize>("DlgTreasurePrize.xml");
        m_pBox = LoadWorld<DlgTreasureBox>("DlgTreasureBox.xml");
        ASSERT_NE(m_pPrize, nullptr);
        ASSERT_NE(m_pBox, nullptr);
        // An engine time of 0 stands for "no automatic step pending".
        m_pBed->Frame(1000);
        // Drops whatever loading sent, so the request counts in the tests start from zero.
        ClearSent();
    }
    // The base class is torn down while the roulette data is still reachable. The global is then
    // cleared because m_Roulette dies with the fixture and the next test must not find a pointer
    // to it.
    void TearDown() override
    {
        WorldWindowTest::TearDown();
        g_pRouletteSpec = nullptr;
        ResetAccountProfileForTest();
    }

    // Raises the click event on the control itself, with no mouse position involved, so the result
    // doesn't depend on where the layout puts it.
    static void Click(CHUDWindow* control)
    {
        control->RaiseEvent(107, [] { return CHUDMessage(107, nullptr, 0); });
    }
    // The state changes before the event is raised, so the handler sees the new value. Tests that
    // call SetCheck alone set the state without raising this event themselves.
    static void Toggle(CHUDCheckBox* box)
    {
        box->SetCheck(!box->GetCheck());
        box->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 0); });
    }
    // Delivers a notification whose whole body is one 32-bit value, the form used here for the
    // count and the prize number.
    void Word(uint32_t eventId, uint32_t value)
    {
        Notify(eventId, [value](IMessageWriter& w) { w.WriteBits(value, 32); });
    }
    // Opens the box, receives the prize list, today's count and the prize
    // number, and shows the window.
    void Arrive(uint32_t prizeNumber)
    {
        // Only the id and name are filled in. The roulette type stays 0 here, so the rewards of
        // type 5 that appear in the prize window show that the type comes from the template with
        // this id.
        ItemTemplate box{};
        box.nTemplateId = kTreasureTestBox;
        std::snprintf(box.szName, sizeof(box.szName), "Lucky box");
        // The 7 is the box's place in the bag and comes back as the last word of the open request.
        // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(m_pBox->OpenBox(7, box));
        Notify(INLMSG_ROULETTE_ITEM_LIST);
        Word(INLMSG_ROULETTE_OPEN_NUM, 3);
        Word(INLMSG_ROULETTE_PRIZE, prizeNumber);
        m_pBox->Show(true);
    }
    // Frames of the given length until the condition holds; false after a
    // minute of engine time.
    template <typename Condition>
    bool FramesUntil(uint32_t ms, Condition done)
    {
        // The condition is tested before each frame, so one that already holds costs no engine
        // time. At 16 ms the limit is 3750 frames, and the return after the loop still sees the
        // effect of the last one.
        for (uint32_t spent = 0; spent < 60000; spent += ms) {
            if (done())
                return true;
            m_pBed->Frame(ms);
        }
        return done();
    }
    // The request ids sent to the server, in order.
    std::vector<uint32_t> RequestIds() const
    {
        std::vector<uint32_t> ids;
        // The first word of a request is 6 and the second its id. A request too short to have an
        // id gives 0, so it still shows up in a comparison of the sequence.
        for (const worldtest::Request& r : Requests())
            ids.push_back(r.words.size() > 1 ? r.words[1] : 0);
        return ids;
    }
    // The 8-bit flag of every take request.
    std::vector<uint32_t> TakeFlags() const
    {
        // Reads the raw messages because the flag is only 8 bits wide and so doesn't appear among
        // the 32-bit words that Requests returns.
        std::vector<uint32_t> flags;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // Skips the leading 6, so that the next read gives the request id.
            read.U32();
            if (read.U32() != uint32_t(INLMSG_ROULETTE_TAKE))
                continue;
            EXPECT_EQ(read.Remaining(), 8u);
            flags.push_back(uint32_t(read.Bits(8)));
        }
        return flags;
    }
    // A slot without a sprite counts as not shown, the same as one whose sprite is hidden.
    bool SpriteShown(int32_t slot) const
    {
        CHUDSprite* sprite = m_pBox->GetSlot(slot)->GetSprite();
        return sprite && sprite->IsVisible();
    }

    // Globals point at these two, so they are members of the fixture and outlive the windows that
    // read them.
    CTreasureTestData m_Data;
    CTreasureTestRoulette m_Roulette;
    DlgTreasurePrize* m_pPrize = nullptr;
    DlgTreasureBox* m_pBox = nullptr;
};

TEST_F(DlgTreasureBoxTest, AMissingControlFailsEitherWindowWithoutALogLine)
{
    EXPECT_EQ(g_pDlgTreasureBox, m_pBox);
    EXPECT_EQ(g_pDlgTreasurePrize, m_pPrize);
    // Each row takes one control out of an otherwise complete layout, so a null result can only
    // come from that control. Slots, pictures, radio buttons and plain buttons are all covered.
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {{"DlgTreasureBox.xml", "DlgTreasureBox_Slot16"},
                 {"DlgTreasureBox.xml", "DlgTreasureBox_PicOrnament"},
                 {"DlgTreasureBox.xml", "DlgTreasureBox_RadSystemStorage"},
                 {"DlgTreasureBox.xml", "DlgTreasureBox_BtnClose"},
                 {"DlgTreasurePrize.xml", "DlgTreasurePrize_SlotWeekRank_4"},
                 {"DlgTreasurePrize.xml", "DlgTreasurePrize_BtnToday"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Cleared for each case, so a line left by an earlier load can't be mistaken for one from
        // this load.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        if (std::string(c.layout) == "DlgTreasureBox.xml")
            EXPECT_EQ(LoadWorld<DlgTreasureBox>("Broken.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgTreasurePrize>("Broken.xml"), nullptr);
        EXPECT_FALSE(ConsoleHas("Load Control Failed"));
    }
}

// A box used in the bag asks the server to open it, named in the caption.
TEST_F(DlgTreasureBoxTest, ABoxUsedInTheBagAsksForItsWheelAndOpensTheWindow)
{
    // Item type 12 makes the bag action treat the item as a box to open; SetUp leaves the type at
    // 0.
    for (ItemTemplate& item : m_Data.m_Items)
        if (item.nTemplateId == kTreasureTestBox)
            item.nItemType = 12;
    struct CBoxBag final : CItemDAO {
        // Eight entries, so that index 7 used below is the last valid one.
        std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(8);
        const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
        {
            // The function returns a reference, so the empty result for other containers has to be
            // static; a local vector would be gone on return.
            static const std::vector<ITEM_INSTANCE> kNone;
            return container == 2 ? m_Bag : kNone;
        }
    } bag;
    bag.m_Bag[7].nTemplateId = kTreasureTestBox;
    bag.m_Bag[7].nStackCount = 1;
    bag.m_Bag[7].bySlot = 7;
    bag.m_Bag[7].byContainer = 2;
    g_pItemDAO = &bag;
    CHUDSlot slot(nullptr, -1, HUD_RECT(0, 0, 40, 40));
    // The slot's place must match the item's container 2 and position 7, since the action is given
    // only the slot.
    SetSlotPlace(&slot, 2, 7);
    slot.SetObject(CreateItemSlotObject(&bag.m_Bag[7], 1));
    ClearSent();
    OnBagSlotAction(&slot, false);
    const std::vector<worldtest::Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The third word is the destination, here the bag, and the fourth the box's place. With
    // storage chosen the third word becomes 4, as the destination test shows.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_DEST_PACK_REQUEST, 2, 7}));
    EXPECT_EQ(m_pBox->GetCaption()->GetText(), u"Lucky box");
    // The window opens on the box; nothing else shows it.
    EXPECT_TRUE(m_pBox->IsVisible());
    // The slot's object was made from an entry of the local bag, and the global points at the bag
    // itself, so both are let go before the bag goes out of scope.
    slot.SetObject(nullptr);
    g_pItemDAO = nullptr;
}

TEST_F(DlgTreasureBoxTest, StoppingDistancesCountSeventeenSlotsATurn)
{
    // The distance doesn't grow evenly with the prize slot: from 0, slot 9 gives 24 while slot 8,
    // one nearer, gives 39. The rows lie on both sides of that jump and include a wrap past the
    // end, 14 to 0, and a prize on the current slot.
    const struct {
        int32_t current, prize, distance;
    } cases[] = {{5, 10, 36}, {5, 3, 30}, {5, 14, 24}, {0, 0, 31}, {14, 0, 34}, {0, 9, 24}, {0, 8, 39}};
    for (const auto& c : cases)
        EXPECT_EQ(DlgTreasureBox::StoppingDistance(c.current, c.prize), c.distance)
            << c.current << " -> " << c.prize;
}

TEST_F(DlgTreasureBoxTest, OneBoxSendsItsRequestsAndTheWheelRestsOnThePrize)
{
    // Prize numbers count from 1 and slots from 0, so 11 must end on slot 10.
    Arrive(11);
    EXPECT_EQ(m_pBox->GetPrizeSlot(), 10);
    EXPECT_EQ(m_pBox->GetCaption()->GetText(), u"Lucky box");
    EXPECT_TRUE(m_pBox->IsPrizePending());
    std::u16string count;
    FormatW(count, GetHUDString("IDS_DLGTREASUREBOX_LBLTODAYCOUNT").c_str(), 3);
    EXPECT_EQ(m_pBox->GetTodayCountLabel()->GetCaption(), count);
    // The centre slot holds the first prize; the ring the following ones.
    for (int32_t i : {0, 15, 16})
        EXPECT_NE(m_pBox->GetSlot(i)->GetObject(), nullptr) << i;
    EXPECT_FALSE(m_pBox->GetStopButton()->IsEnable());

    Click(m_pBox->GetBeginButton());
    EXPECT_FALSE(m_pBox->GetBeginButton()->IsEnable());
    EXPECT_FALSE(m_pBox->GetTakeButton()->IsEnable());
    // Stop stays disabled while the wheel speeds up; waiting for the button instead of a fixed
    // time keeps the test independent of how long that takes.
    ASSERT_TRUE(FramesUntil(16, [this] { return m_pBox->GetStopButton()->IsEnable(); }));
    EXPECT_EQ(m_pBox->GetSpinner().m_nPhase, RouletteSpinner::kFullSpeedPhase);
    Click(m_pBox->GetStopButton());
    EXPECT_FALSE(m_pBox->GetStopButton()->IsEnable());
    ASSERT_TRUE(FramesUntil(16, [this] { return m_pBox->GetTakeButton()->IsEnable(); }));
    EXPECT_EQ(m_pBox->GetSpinner().m_nPhase, RouletteSpinner::kAtRest);
    // The spinner's position and the highlighted slot are checked apart, then the sprites of slot
    // 10 and its neighbour 9, so a highlight left behind on the way would be noticed.
    EXPECT_EQ(m_pBox->GetSpinner().m_nCurrentSlot, 10);
    EXPECT_EQ(m_pBox->GetHighlightedSlot(), 10);
    EXPECT_TRUE(SpriteShown(10));
    EXPECT_FALSE(SpriteShown(9));

    Click(m_pBox->GetTakeButton());
    EXPECT_FALSE(m_pBox->IsVisible());
    const std::vector<worldtest::Request> requests = Requests();
    // The count includes the open request from Arrive, since nothing was cleared after it. A whole
    // box is therefore open, start, stop and take, once each.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_DEST_PACK_REQUEST, 2, 7}));
    EXPECT_EQ(requests[0].restBits, 0u);
    EXPECT_EQ(requests[1].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_START}));
    EXPECT_EQ(requests[2].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_STOP}));
    EXPECT_EQ(requests[3].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_TAKE}));
    // Taking by hand with both automatic boxes unchecked sends flag 0.
    EXPECT_EQ(TakeFlags(), std::vector<uint32_t>{0});
    EXPECT_FALSE(m_pBox->IsPrizePending());
}

TEST_F(DlgTreasureBoxTest, AnAutomaticBoxEndsAlikeAtTenAndTwoHundredFramesASecond)
{
    struct Run {
        std::vector<uint32_t> ids;
        std::vector<uint32_t> flags;
        int32_t slot = -1;
        uint32_t ms = 0;
    };
    // One full box at the given frame length. It ends when the window hides itself after the
    // automatic take, and the time limit keeps a wheel that never finishes from hanging the test.
    auto run = [this](uint32_t frameMs) {
        ClearSent();
        Arrive(6);
        Toggle(m_pBox->GetCompleteAutomataBox());
        // Fully automatic mode already covers the next box, so that choice is disabled while it is
        // on.
        EXPECT_FALSE(m_pBox->GetAutomataNextBox()->IsEnable());
        Run result;
        uint32_t spent = 0;
        while (m_pBox->IsVisible() && spent < 60000) {
            m_pBed->Frame(frameMs);
            spent += frameMs;
        }
        result.ids = RequestIds();
        result.flags = TakeFlags();
        result.slot = m_pBox->GetSpinner().m_nCurrentSlot;
        result.ms = spent;
        // Switches the mode off again, so that the Toggle at the start of the second run turns it
        // on and not off.
        Toggle(m_pBox->GetCompleteAutomataBox());
        return result;
    };
    const Run slow = run(100);
    const Run fast = run(5);
    const std::vector<uint32_t> ids = {INLMSG_ROULETTE_DEST_PACK_REQUEST, INLMSG_ROULETTE_START,
                                       INLMSG_ROULETTE_STOP, INLMSG_ROULETTE_TAKE};
    EXPECT_EQ(slow.ids, ids);
    EXPECT_EQ(fast.ids, ids);
    // The player's own automatic take carries the automatic flag.
    EXPECT_EQ(slow.flags, std::vector<uint32_t>{1});
    EXPECT_EQ(fast.flags, std::vector<uint32_t>{1});
    EXPECT_EQ(slow.slot, 5);
    EXPECT_EQ(fast.slot, 5);
    // The lower limit shows that the automatic steps wait in engine time. The upper tolerance of
    // 1000 ms is ten of the slow frames, enough for each step to land on a later frame at 100 ms
    // than at 5 ms.
    EXPECT_GT(fast.ms, 3000u);
    EXPECT_NEAR(double(slow.ms), double(fast.ms), 1000.0);
}

// In the fully automatic mode the next box's prizes start a run while the
// window is hidden: its frames begin, stop and take as shown ones do. Once
// the run is over the hidden window is left out of the frames.
TEST_F(DlgTreasureBoxTest, AnAutomaticRunGoesOnWhileHiddenAndAnIdleBoxIsLeftOut)
{
    Arrive(6);
    Toggle(m_pBox->GetCompleteAutomataBox());
    ASSERT_TRUE(FramesUntil(16, [this] { return !m_pBox->IsVisible(); }));
    EXPECT_EQ(HiddenVisitsOf(m_pBox), 0u);
    // The number of hidden windows visited in a frame with the box idle; the checks below compare
    // with it, as other hidden windows may be counted too.
    const uint64_t idle = HiddenVisitsOfAFrame();

    ClearSent();
    // No OpenBox comes first here: the prize list and the prize number alone set the next run
    // going, which is why no open request is expected below.
    Notify(INLMSG_ROULETTE_ITEM_LIST);
    Word(INLMSG_ROULETTE_PRIZE, 3);
    ASSERT_FALSE(m_pBox->IsVisible());
    // Exactly one more visit than at idle, which is the box itself.
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle + 1);
    // The window is hidden throughout, so its visibility can't mark the end of the run; the take
    // request does.
    ASSERT_TRUE(FramesUntil(16, [this] { return !TakeFlags().empty(); }));
    EXPECT_FALSE(m_pBox->IsVisible());
    EXPECT_EQ(RequestIds(),
              (std::vector<uint32_t>{INLMSG_ROULETTE_START, INLMSG_ROULETTE_STOP, INLMSG_ROULETTE_TAKE}));
    EXPECT_EQ(TakeFlags(), std::vector<uint32_t>{1});
    EXPECT_EQ(m_pBox->GetSpinner().m_nCurrentSlot, 2);
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle);
    EXPECT_EQ(HiddenVisitsOf(m_pBox), 0u);
}

TEST_F(DlgTreasureBoxTest, ClosingTakesThePrizeOnceWithTheFlagOfWhoClosed)
{
    // The flag is 1 only when the player closes the window with the next box set to automatic.
    // Forced closes send 0 even with that box checked, as the map change and outside hiding rows
    // show.
    const struct {
        const char* what;
        bool automataNext;
        TreasureClose close;
        uint32_t flag;
    } cases[] = {
        {"the close button mid-spin", false, TreasureClose::kButton, 0},
        {"the close button, next box automatic", true, TreasureClose::kButton, 1},
        {"Esc, next box automatic", true, TreasureClose::kEscape, 1},
        {"a change of map", true, TreasureClose::kGotoMap, 0},
        {"death", false, TreasureClose::kDead, 0},
        {"hiding from outside", true, TreasureClose::kHidden, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Arrive(3);
        m_pBox->GetAutomataNextBox()->SetCheck(c.automataNext);
        Click(m_pBox->GetBeginButton());
        // Half a second into the spin, so the wheel is still moving when the close comes.
        m_pBed->Frame(500);
        // Drops the open and start requests, leaving only what the close itself sends.
        ClearSent();
        Close(c.close);
        EXPECT_FALSE(m_pBox->IsVisible());
        EXPECT_EQ(m_pBox->GetSpinner().m_nPhase, RouletteSpinner::kAtRest);
        // The close doesn't wait for the wheel: it goes straight to the slot of prize 3, index 2,
        // and rests there.
        EXPECT_EQ(m_pBox->GetSpinner().m_nCurrentSlot, 2);
        EXPECT_EQ(TakeFlags(), std::vector<uint32_t>{c.flag});
        // Nothing more to take.
        ClearSent();
        // Opened and closed a second time without a new prize, the window must send nothing, or
        // the same prize would be asked for twice.
        m_pBox->Show(true);
        Click(m_pBox->GetCloseButton());
        EXPECT_TRUE(Requests().empty());
    }
}

TEST_F(DlgTreasureBoxTest, EscWhileHiddenIsConsumedAndPrizeNumbersOutsideTheRingGiveSlotZero)
{
    CHUDKeyMessage key(27, 0);
    m_pBox->OnKeyDown(&key);
    // The key's handler is set to the box even though the window is hidden, and no take goes out
    // because no prize is pending.
    EXPECT_EQ(key.m_pHandler, m_pBox);
    EXPECT_TRUE(Requests().empty());
    const struct {
        uint32_t number;
        int32_t slot;
    } cases[] = {{1, 0}, {15, 14}, {16, 0}, {0, 0}, {0xFFFFFFFFu, 0}};
    // Numbers 1 to 15 map to number minus one. Slots 15 and 16 exist but can't be a prize, so 16
    // gives 0, as do 0 and the largest value, which would otherwise fall outside the ring.
    for (const auto& c : cases) {
        Word(INLMSG_ROULETTE_PRIZE, c.number);
        EXPECT_EQ(m_pBox->GetPrizeSlot(), c.slot) << c.number;
    }
}

TEST_F(DlgTreasureBoxTest, TheDestinationChoiceIsSavedOnHidingAndUsedByTheNextWindow)
{
    EXPECT_EQ(m_pBox->GetPackageRadio()->GetCheck(), 1);
    m_pBox->Show(true);
    m_pBox->GetStorageRadio()->SetCheck(1);
    EXPECT_EQ(m_pBox->GetPackageRadio()->GetCheck(), 0);
    ItemTemplate box{};
    box.nTemplateId = kTreasureTestBox;
    // Opened before the window is hidden, so the new radio choice isn't in force yet and the
    // destination is still the bag.
    ASSERT_TRUE(m_pBox->OpenBox(1, box));
    EXPECT_EQ(m_pBox->GetDestination(), DlgTreasureBox::kBag);
    m_pBox->Show(false);
    // Starts at -1, which is neither choice, so the 0 read back must have come from the profile.
    int32_t saved = -1;
    ASSERT_TRUE(g_ProfileAccount.GetSetting("RouUseContainer", saved));
    EXPECT_EQ(saved, 0);

    // A second window from the same layout, which must take the saved 0 as storage although the
    // layout's own default is the package.
    DlgTreasureBox* next = LoadWorld<DlgTreasureBox>("DlgTreasureBox.xml");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetStorageRadio()->GetCheck(), 1);
    ClearSent();
    ASSERT_TRUE(next->OpenBox(4, box));
    EXPECT_EQ(next->GetDestination(), DlgTreasureBox::kSystemStorage);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_ROULETTE_DEST_PACK_REQUEST, 4, 4}));
}

TEST_F(DlgTreasureBoxTest, LogoutTakesThePrizeAndRestoresTheBoxesAndThePosition)
{
    const HUD_RECT start = m_pBox->GetRect();
    Arrive(2);
    Toggle(m_pBox->GetCompleteAutomataBox());
    // Set directly, because the fully automatic mode has just disabled this box; logout must both
    // uncheck it and enable it again.
    m_pBox->GetAutomataNextBox()->SetCheck(1);
    m_pBox->SetPos(HUD_POSITION(start.x + 40, start.y + 30));
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pBox->IsVisible());
    // Logout counts as a forced close, so the flag is 0 although both automatic boxes were
    // checked.
    EXPECT_EQ(TakeFlags(), std::vector<uint32_t>{0});
    EXPECT_EQ(m_pBox->GetCompleteAutomataBox()->GetCheck(), 0);
    EXPECT_EQ(m_pBox->GetAutomataNextBox()->GetCheck(), 0);
    EXPECT_TRUE(m_pBox->GetAutomataNextBox()->IsEnable());
    EXPECT_EQ(m_pBox->GetRect().x, start.x);
    EXPECT_EQ(m_pBox->GetRect().y, start.y);
}

TEST_F(DlgTreasureBoxTest, TheRewardsBesideTheWheelGoWithIt)
{
    // A single reward of the box's type is enough for the prize window to open together with the
    // box.
    m_Data.AddReward(kTreasureTestType, 1, 3, 1, kTreasureTestPrizeItem);
    for (TreasureClose close : {TreasureClose::kButton, TreasureClose::kEscape, TreasureClose::kGotoMap,
                                TreasureClose::kDead, TreasureClose::kHidden}) {
        SCOPED_TRACE(int(close));
        Arrive(3);
        ASSERT_TRUE(m_pPrize->IsVisible());
        Close(close);
        EXPECT_FALSE(m_pBox->IsVisible());
        EXPECT_FALSE(m_pPrize->IsVisible());
    }
    // Taken at rest, the same.
    Arrive(3);
    ASSERT_TRUE(m_pPrize->IsVisible());
    // The wheel was never started here: a pending prize can be taken straight away, and the prize
    // window still closes with the box.
    Click(m_pBox->GetTakeButton());
    EXPECT_FALSE(m_pBox->IsVisible());
    EXPECT_FALSE(m_pPrize->IsVisible());
}

TEST_F(DlgTreasureBoxTest, ThePrizeRowsTakeTheRewardsOfTheBoxType)
{
    m_Data.AddReward(kTreasureTestType, 2, 1, 2, 0);                  // today's rank, not an item
    m_Data.AddReward(kTreasureTestType, 3, 1, 1, 4242);               // week rank, item without template
    m_Data.AddReward(kTreasureTestType, 3, 2, 1, kTreasureTestPrizeItem);
    m_Data.AddReward(kTreasureTestType + 1, 1, 1, 1, kTreasureTestPrizeItem); // another box
    m_Data.AddReward(kTreasureTestType, 9, 1, 1, kTreasureTestPrizeItem);     // no such row
    // Six rewards for five places, needing 1 to 6 boxes, to show where the row ends.
    for (uint32_t needed = 1; needed <= 6; ++needed)
        m_Data.AddReward(kTreasureTestType, 1, needed, 1, kTreasureTestPrizeItem);

    Arrive(1);
    EXPECT_TRUE(m_pPrize->IsVisible());
    // The prize window sits against the right edge of the box with their tops level.
    EXPECT_EQ(m_pPrize->GetRect().x, m_pBox->GetRect().x + m_pBox->GetRect().width);
    EXPECT_EQ(m_pPrize->GetRect().y, m_pBox->GetRect().y);
    // Gives null both for an empty slot and for an object that isn't a record, so the checks below
    // can tell an empty place from a filled one.
    auto record = [](CHUDSlot* slot) -> const RouletteRewardTemplate* {
        auto* object = dynamic_cast<CRecordSlotObject*>(slot->GetObject());
        return object ? static_cast<const RouletteRewardTemplate*>(object->m_pRecord) : nullptr;
    };
    // The first five day-count rewards in list order; the sixth is left out.
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(record(m_pPrize->GetDayCountSlot(i)), nullptr) << i;
        EXPECT_EQ(record(m_pPrize->GetDayCountSlot(i))->nConditionParam1, uint32_t(i + 1));
    }
    EXPECT_NE(record(m_pPrize->GetDayRankSlot(0)), nullptr);
    EXPECT_EQ(record(m_pPrize->GetDayRankSlot(1)), nullptr);
    // The reward without an item template keeps its place empty.
    EXPECT_EQ(record(m_pPrize->GetWeekRankSlot(0)), nullptr);
    ASSERT_NE(record(m_pPrize->GetWeekRankSlot(1)), nullptr);
    EXPECT_EQ(record(m_pPrize->GetWeekRankSlot(1))->nConditionParam1, 2u);

    // Three boxes opened: the first three counts are reached, the fourth
    // needs one more.
    for (int32_t i = 0; i < 5; ++i) {
        // With 3 boxes opened, the places needing 1, 2 and 3 show the hook and no number. The one
        // needing 4 shows 4 - 3 = 1, and the one needing 5 shows 2.
        CHUDSlot* slot = m_pPrize->GetDayCountSlot(i);
        const bool reached = i < 3;
        EXPECT_EQ(slot->GetSprite() && slot->GetSprite()->IsVisible(), reached) << i;
        const std::u16string text = reached ? u"" : (i == 3 ? u"1" : u"2");
        EXPECT_EQ(slot->GetObject()->GetCountString(), text) << i;
    }
    EXPECT_EQ(DlgTreasurePrize::GetRemainingOpens(record(m_pPrize->GetDayCountSlot(4))), 2);
    // Ranks don't depend on boxes opened, so they have nothing remaining, and neither does an
    // empty place.
    EXPECT_EQ(DlgTreasurePrize::GetRemainingOpens(record(m_pPrize->GetDayRankSlot(0))), 0);
    EXPECT_EQ(DlgTreasurePrize::GetRemainingOpens(nullptr), 0);

    EXPECT_FALSE(m_pPrize->FillRewards(kTreasureTestType + 7));
}

TEST_F(DlgTreasureBoxTest, ARouletteTypeWithOnlyRankRewardsStillShowsThePrizeWindow)
{
    m_Data.AddReward(kTreasureTestType, 2, 1, 1, kTreasureTestPrizeItem);
    // Success means that some reward of this type was placed in any row, not that the day-count
    // row has one.
    EXPECT_TRUE(m_pPrize->FillRewards(kTreasureTestType));
    EXPECT_EQ(m_pPrize->GetDayCountSlot(0)->GetObject(), nullptr);
    // An empty day-count place shows no hook: no count is reached there.
    Arrive(1);
    for (int32_t i = 0; i < 5; ++i) {
        // An empty place also has 0 opens remaining, the same as a reached count, so the hook must
        // depend on there being a reward as well.
        CHUDSlot* slot = m_pPrize->GetDayCountSlot(i);
        EXPECT_FALSE(slot->GetSprite() && slot->GetSprite()->IsVisible()) << i;
    }
    m_Data.m_Rewards.clear();
    // Emptied together with the vector, since its entries point at the rewards just removed.
    m_Data.m_RewardList.clear();
    EXPECT_FALSE(m_pPrize->FillRewards(kTreasureTestType));
}

} // namespace
