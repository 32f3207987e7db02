// The decomposition dialog on its layout: the binding, which items it takes
// and what it shows for them, the space and money rules, the confirmation
// box and the chant with its request, the server's counts and percentage,
// and the opening and closing with the player status and the GUI notice.
#include "BagItemTestSupport.h"

#include <algorithm>

#include "DlgItemSplit.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDCircularBar.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDProgressBar.h"
#include "HUDSlot.h"
#include "KyvFormat.h"
#include "PlayerStatus.h"
#include "PnlRollerPicture.h"
#include "SlotObject.h"

namespace {

using bagtest::BagItemTest;
using worldtest::Request;

// Template and record ids picked for this fixture. They must stay clear of one another and of the
// gain templates 901 to 904, since the tests tell items and records apart by these numbers alone.
constexpr uint32_t kEquip = 100;
constexpr uint32_t kSplitRecord = 500;
constexpr uint32_t kStarRecord = 600;
constexpr uint32_t kMagicRecord = 700;
constexpr uint8_t kHeldSlot = 3;
constexpr int32_t kCoin = 8;          // paid from the character's word at byte 200
// SetUp gives the player exactly this amount, so a split is just affordable and kCost - 1 (49) is
// the largest sum that must be refused.
constexpr uint32_t kCost = 50;

// Holds a loaded and shown dialog over item data with known yields, and one equipment item in the
// bag. Tests drive the dialog through PutItem, clicks, frames and Notify, then read back its
// controls, the bag lock and the recorded messages.
class DlgItemSplitTest : public BagItemTest {
public:
    // The item data, bag and money are filled before the dialog loads. What loading and showing
    // sent or prompted is dropped at the end, so a test sees only the messages and prompt lines it
    // causes itself.
    void SetUp() override
    {
        BagItemTest::SetUp();
        for (const char* layout : {"DlgItemSplit.xml", "DlgItemSplit_SprPoint.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Type 1 is what the dialog accepts as equipment. The split record hangs on the template,
        // while the star and magic records hang on the single item and are set in PutEquip.
        m_ItemData.AddItem(kEquip, 1).iSplitId = int32_t(kSplitRecord);
        for (uint32_t gain : {901u, 902u, 903u, 904u})
            m_ItemData.AddItem(gain, 5);
        // A yield triple is item template, greatest count and points per piece. {901, 4, 10} can
        // therefore bring up to 4 x 10 = 40 points.
        m_ItemData.AddDecompose(kSplitRecord, kCoin, kCost, {{901, 4, 10}, {902, 2, 5}});
        m_ItemData.AddDecompose(kStarRecord, 1, 0, {{903, 3, 10}});
        // The two empty triples push 904 into the third column. This shows that a gain keeps its
        // position in the record and is not moved up to the first free slot.
        m_ItemData.AddDecompose(kMagicRecord, 1, 0, {{0, 0, 0}, {0, 0, 0}, {904, 1, 20}});
        m_Items.EmptyBag(20);
        PutEquip(kHeldSlot, "E1");
        SetMoney(kCost);
        m_pDlg = LoadWorld<DlgItemSplit>("DlgItemSplit.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ASSERT_EQ(g_pDlgItemSplit, m_pDlg);
        m_pDlg->Show(true);
        ClearSent();
        ClearPrompt();
    }
    void TearDown() override
    {
        // The opening test reads the player status through free functions, not through the
        // fixture, so it is emptied here to keep one test's status out of the next.
        ClearPlayerStatus();
        BagItemTest::TearDown();
    }
    // Puts equipment into bag container 2. The key tells two items of the same template apart, and
    // 0 for star or magic means no such record. The reference lets a caller change further fields
    // before the dialog looks at the item.
    ItemImage& PutEquip(uint8_t slot, const char* key, uint32_t star = kStarRecord, uint32_t magic = kMagicRecord)
    {
        ItemImage& item = m_Items.Put(2, slot, kEquip, key);
        item.nStarAttrId = star;
        item.nMagicAttrId = magic;
        return item;
    }
    // The player's data is addressed in 32-bit words, so byte 200 becomes word 200 / 4 = 50. This
    // has to match the place from which kCoin is paid.
    void SetMoney(uint32_t amount) { m_Objects.m_Player.SetWordAt(200 / 4, amount); }
    // Fills the bag's other slots so that 'free' stay empty.
    void LeaveFree(int32_t free)
    {
        // Clears all slots but the held one first, so what an earlier case left behind does not
        // count. Of the 20 slots 19 are then empty, and filling goes on until 'free' remain: for
        // free = 2, 17 slots get an item. A value of 19 or more fills nothing.
        for (uint8_t slot = 0; slot < 20; ++slot)
            if (slot != kHeldSlot)
                m_Items.Remove(2, slot);
        int32_t empty = 19;
        for (uint8_t slot = 0; slot < 20 && empty > free; ++slot)
            if (slot != kHeldSlot) {
                m_Items.Put(2, slot, 901, "");
                --empty;
            }
    }
    // Picks the split requests out of all recorded ones by the message id in the second word. The
    // size check keeps shorter requests from being read past their end.
    std::vector<Request> SplitRequests() const
    {
        std::vector<Request> out;
        for (const Request& r : Requests())
            if (r.words.size() > 1 && r.words[1] == uint32_t(INLMSG_ITEM_SPLIT_REQUEST))
                out.push_back(r);
        return out;
    }
    void Frames(int count, uint32_t milliseconds)
    {
        for (int i = 0; i < count; ++i)
            m_pBed->Frame(milliseconds);
    }
    // Split pressed, the box answered.
    void SplitAndAnswer(int32_t button)
    {
        // The answer has to be prepared before the click, because the box is asked and answered
        // inside Click. When this returns, a chant started by button 1 is already running.
        AnswerBox(button);
        m_pDlg->GetSplitButton()->Click();
    }
    // An empty slot has no object and reads as 0, the same value the expected tables use for
    // "nothing here".
    uint32_t GainTemplate(int32_t row, int32_t column) const
    {
        const CSlotObject* object = m_pDlg->GetGainSlot(row, column)->GetObject();
        return object ? uint32_t(object->GetID()) : 0;
    }
    std::u16string Formatted(const char* key, const std::u16string& cost) const
    {
        std::u16string text;
        FormatW(text, Text(key).c_str(), cost);
        return text;
    }

    DlgItemSplit* m_pDlg = nullptr;
};

// Takes one control at a time out of the layout and expects the load to fail. For the gain slots
// and count labels, one sample each stands for the group.
TEST_F(DlgItemSplitTest, EveryControlIsBound)
{
    const struct {
        const char* control;
        const char* logged; // null: only the load fails
    } cases[] = {{"DlgItemSplit_BtnHelp", "m_ui.m_pBtnHelp"},
                 {"DlgItemSplit_BtnClose", "m_ui.m_pBtnClose"},
                 {"DlgItemSplit_BtnSplit", "m_ui.m_pBtnSplit"},
                 {"DlgItemSplit_Slot", "m_ui.m_pSlot"},
                 {"DlgItemSplit_LblSpend", "m_ui.m_pLblSpend"},
                 {"DlgItemSplit_PbrIntonate", "m_ui.m_pPbrIntonate"},
                 {"DlgItemSplit_cbr", "m_ui.m_pCbrPoint"},
                 {"DlgItemSplit_SlotStar_1", nullptr},
                 {"DlgItemSplit_LblMagicItemCount_2", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgItemSplit.xml", c.control));
        // Lines from the previous load are dropped, so the message looked for below can only come
        // from this one.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgItemSplit>("Broken.xml"), nullptr);
        if (c.logged) {
            EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.logged + ", File DlgItemSplit, Line "));
        }
    }
    // Without the roller's layout the dialog does not load either.
    m_pBed->WriteFile("HUD/DlgItemSplit_SprPoint.xml", "");
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<DlgItemSplit>("DlgItemSplit.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pPnlRollerPic, File DlgItemSplit, Line "));
    // The dialog's slot carries the container id the bag's drop reads, and
    // the gain slots cannot be dragged.
    EXPECT_EQ(m_pDlg->GetSlot()->GetWindowData(), DlgItemSplit::kSlotContainer);
    // The failed loads above went through return values only, so m_pDlg is still the complete
    // dialog from SetUp.
    EXPECT_FALSE(m_pDlg->GetGainSlot(1, 2)->IsActive());
}

// The first case is accepted, and each later one differs from it in a single value, so a refusal
// can be put down to that value.
TEST_F(DlgItemSplitTest, OnlyLastingEquipmentWithASplitRecordIsTaken)
{
    const struct {
        const char* what;
        uint32_t type;
        int32_t splitId;
        uint8_t timeLimit;
        int32_t lifetime;
        bool taken;
    } cases[] = {
        {"equipment", 1, int32_t(kSplitRecord), 0, 0, true},
        {"not equipment", 2, int32_t(kSplitRecord), 0, 0, false},
        {"no split record id", 1, 0, 0, 0, false},
        {"time-limit flag", 1, int32_t(kSplitRecord), 1, 0, false},
        {"expiry value", 1, int32_t(kSplitRecord), 0, 3600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The item taken in an earlier case must be let go before its slot is refilled. Otherwise
        // the old lock would still be there when the lock is checked after PutItem.
        m_pDlg->ReleaseItem();
        ASSERT_FALSE(BagSlotLocked(kHeldSlot));
        ClearPrompt();
        m_ItemData.m_Items[kEquip].nItemType = c.type;
        m_ItemData.m_Items[kEquip].iSplitId = c.splitId;
        ItemImage& item = PutEquip(kHeldSlot, "E1");
        item.byTimeLimit = c.timeLimit;
        item.nLifetime = c.lifetime;
        m_pDlg->PutItem(kHeldSlot);
        EXPECT_EQ(m_pDlg->GetHeldIndex(), c.taken ? kHeldSlot : -1);
        EXPECT_EQ(m_pDlg->GetSplitButton()->IsEnable(), c.taken);
        EXPECT_EQ(m_pDlg->GetSlot()->GetObject() != nullptr, c.taken);
        EXPECT_EQ(BagSlotLocked(kHeldSlot), c.taken);
        const std::vector<std::u16string> prompt = PromptLines();
        // An accepted item is silent, and a refused one gives exactly one prompt line.
        EXPECT_EQ(prompt.size(), c.taken ? 0u : 1u);
        if (!c.taken && !prompt.empty()) {
            EXPECT_EQ(prompt[0], Text("IDS_DLG_ITEMSPLIT_DROPREJECT"));
        }
    }
}

TEST_F(DlgItemSplitTest, TheHeldItemShowsItsYieldAndCost)
{
    m_pDlg->PutItem(kHeldSlot);
    // Rows follow the records (split, star, magic) and columns follow the triples within a record,
    // so 904, third in the magic record, is expected at row 2, column 2.
    const uint32_t expected[3][3] = {{901, 902, 0}, {903, 0, 0}, {0, 0, 904}};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << row << "," << column);
            EXPECT_EQ(GainTemplate(row, column), expected[row][column]);
        }
    EXPECT_EQ(m_pDlg->GetRecordId(0), kSplitRecord);
    EXPECT_EQ(m_pDlg->GetRecordId(1), kStarRecord);
    EXPECT_EQ(m_pDlg->GetRecordId(2), kMagicRecord);
    // The star and magic records cost 0, so the price shown is the split record's 50 alone.
    EXPECT_EQ(m_pDlg->GetSpendLabel()->GetCaption(),
              Formatted("IDS_DLG_ITEMSPLIT_LBLSPEND", FormatCost(kCoin, kCost, 0)));

    // A second item releases the first one's lock; its empty rows stay empty.
    PutEquip(5, "E2", 0, 0);
    m_pDlg->PutItem(5);
    EXPECT_FALSE(BagSlotLocked(kHeldSlot));
    EXPECT_TRUE(BagSlotLocked(5));
    EXPECT_EQ(GainTemplate(1, 0), 0u);
    EXPECT_EQ(GainTemplate(2, 2), 0u);
    // Row 0 comes from the template's split id, which both items share, so it stays filled
    // although the second item has no star or magic record.
    EXPECT_EQ(GainTemplate(0, 0), 901u);

    // A right press on the slot gives it back: unlocked, Split disabled,
    // the cost back at 0.
    m_pDlg->GetSlot()->RaisePlainEvent(kSlotEventRightClick);
    EXPECT_EQ(m_pDlg->GetHeldIndex(), -1);
    EXPECT_FALSE(BagSlotLocked(5));
    EXPECT_FALSE(m_pDlg->GetSplitButton()->IsEnable());
    EXPECT_EQ(m_pDlg->GetSplitButton()->GetCaption(), Text("IDS_DLG_ITEMSPLIT_BTNSPLIT"));
    // With nothing held the label is built from coin 4 and amount 0, not from the coin of the last
    // record, which was 8.
    EXPECT_EQ(m_pDlg->GetSpendLabel()->GetCaption(), Formatted("IDS_DLG_ITEMSPLIT_LBLSPEND", FormatCost(4, 0, 0)));
}

// The limits fit three free slots for each record found, however few gains it holds: 3 for
// materials only, 6 for two records, 9 for all three. With all three, 8 free is refused with
// 13403. An unknown star id adds nothing, so 3 are still enough. The money case has 9 free, so
// that only the missing coin can refuse it.
TEST_F(DlgItemSplitTest, SpaceAndMoneyComeBeforeTheQuestion)
{
    const struct {
        const char* what;
        uint32_t star, magic;
        int32_t free;
        uint32_t money;
        uint32_t message; // 0: the box is asked
    } cases[] = {
        {"materials only, 2 free", 0, 0, 2, kCost, 13403},
        {"materials only, 3 free", 0, 0, 3, kCost, 0},
        {"a star id without a record counts as missing", 999, 0, 2, kCost, 13403},
        {"a star id without a record, 3 free", 999, 0, 3, kCost, 0},
        {"two records, 6 free", kStarRecord, 0, 6, kCost, 0},
        {"all three, 8 free", kStarRecord, kMagicRecord, 8, kCost, 13403},
        {"all three, 9 free", kStarRecord, kMagicRecord, 9, kCost, 0},
        {"money short by one", kStarRecord, kMagicRecord, 9, kCost - 1, 13402},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pDlg->ReleaseItem();
        LeaveFree(c.free);
        PutEquip(kHeldSlot, "E1", c.star, c.magic);
        SetMoney(c.money);
        m_pDlg->PutItem(kHeldSlot);
        ClearSent();
        m_Boxes.clear();
        // An answer is prepared only where a box is expected, and button 8 cancels it, so no case
        // starts a chant that would run into the next.
        if (c.message == 0)
            AnswerBox(8);
        m_pDlg->GetSplitButton()->Click();
        // The whole list is compared, so a second message beside the expected one also fails.
        EXPECT_EQ(SystemMessageIds(), c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
        if (c.message == 0) {
            ASSERT_EQ(m_Boxes.size(), 1u);
            EXPECT_EQ(m_Boxes[0], Formatted("IDS_DLG_ITEMSPLIT_CONFIRM_FMT", FormatCost(kCoin, kCost, 0)));
        } else {
            EXPECT_TRUE(m_Boxes.empty());
        }
        // Cancel or a refusal: no chant.
        EXPECT_FALSE(m_pDlg->IsChanting());
    }
}

TEST_F(DlgItemSplitTest, TheChantEndsInOneRequest)
{
    m_pDlg->PutItem(kHeldSlot);
    SplitAndAnswer(1);
    ASSERT_TRUE(m_pDlg->IsChanting());
    EXPECT_EQ(m_pDlg->GetSplitButton()->GetCaption(), Text("IDS_CANCEL"));
    Frames(1, 1000);
    Frames(1, 1500);
    // Half is done after 1000 + 1500 = 2500 ms, so the rest can take at most another 2500 ms and
    // the 2600 ms frame below must end the chant.
    EXPECT_EQ(m_pDlg->GetChantBar()->GetProgress(), 50);
    EXPECT_TRUE(SplitRequests().empty());
    Frames(1, 2600);
    EXPECT_FALSE(m_pDlg->IsChanting());
    // Further frames after the end would bring out a request that is sent again on each frame.
    Frames(3, 1000);
    const std::vector<Request> sent = SplitRequests();
    ASSERT_EQ(sent.size(), 1u);
    // After the leading 6 and the message id come the bag container, 2, and the slot. The item is
    // named by its place only, with no key and no trailing bits.
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_ITEM_SPLIT_REQUEST, 2, kHeldSlot}));
    EXPECT_EQ(sent[0].restBits, 0u);
    EXPECT_EQ(m_pDlg->GetChantBar()->GetProgress(), 0);
    EXPECT_EQ(m_pDlg->GetSplitButton()->GetCaption(), Text("IDS_DLG_ITEMSPLIT_BTNSPLIT"));
    // The item stays held until the server answers.
    EXPECT_EQ(m_pDlg->GetHeldIndex(), kHeldSlot);
}

// Covers both moments at which a split can be lost: while the box waits, and after the chant has
// begun. "OTHER" has the same template and slot as "E1" and differs only in its key, so comparing
// the slot or template would not notice the swap.
TEST_F(DlgItemSplitTest, ThingsThatStopTheSplitWithoutARequest)
{
    const struct {
        const char* what;
        std::function<void(DlgItemSplitTest&)> meanwhile; // while the box is up
        std::function<void(DlgItemSplitTest&)> during;    // during the chant
    } cases[] = {
        {"Split again cancels the chant", nullptr,
         [](DlgItemSplitTest& t) { t.m_pDlg->GetSplitButton()->Click(); }},
        {"the item left the bag while the box was up",
         [](DlgItemSplitTest& t) { t.m_Items.Remove(2, kHeldSlot); }, nullptr},
        {"another item took its place while the box was up",
         [](DlgItemSplitTest& t) { t.PutEquip(kHeldSlot, "OTHER"); }, nullptr},
        {"the item left the bag during the chant", nullptr,
         [](DlgItemSplitTest& t) { t.m_Items.Remove(2, kHeldSlot); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_pDlg->ReleaseItem();
        PutEquip(kHeldSlot, "E1");
        m_pDlg->PutItem(kHeldSlot);
        ClearSent();
        // The callback changes the bag while the box is open, and then the box is still answered
        // with OK. The dialog therefore has to look at the item again after the answer.
        AnswerBox(1, u"", c.meanwhile ? std::function<void()>([&] { c.meanwhile(*this); }) : nullptr);
        m_pDlg->GetSplitButton()->Click();
        Frames(1, 1000);
        if (c.during)
            c.during(*this);
        // Eight more seconds outlast the chant, so one that was not stopped would have sent its
        // request by now.
        Frames(8, 1000);
        EXPECT_FALSE(m_pDlg->IsChanting());
        EXPECT_TRUE(SplitRequests().empty());
        EXPECT_EQ(m_pDlg->GetChantBar()->GetProgress(), 0);
    }
}

// The world left while the question waits cancels it: nobody said OK, no
// chant starts and nothing is split.
TEST_F(DlgItemSplitTest, TheWorldLeftWhileAskedSplitsNothing)
{
    m_pDlg->PutItem(kHeldSlot);
    ClearSent();
    ReturnToCharSelDuringBox();
    m_pDlg->GetSplitButton()->Click();
    // No step may be left waiting that could later take up the cancelled question and start the
    // chant.
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    EXPECT_FALSE(m_pDlg->IsChanting());
    Frames(8, 1000);
    EXPECT_TRUE(SplitRequests().empty());
}

// The length is set before the chant starts. Even a frame of 0 ms must then complete it, with the
// one request still sent.
TEST_F(DlgItemSplitTest, AChantLengthOfZeroEndsAtOnce)
{
    m_pDlg->GetProperties().SetFloat("IntonateTime", 0.0f);
    m_pDlg->PutItem(kHeldSlot);
    SplitAndAnswer(1);
    Frames(1, 0);
    EXPECT_FALSE(m_pDlg->IsChanting());
    EXPECT_EQ(SplitRequests().size(), 1u);
}

// The percentage is the points gained against the best possible points. In the third case 1 x 10 +
// 1 x 5 + 1 x 10 = 25 of 100 gives 25. In the last only one piece of 901 arrives, so 10 of 100
// gives 10.
TEST_F(DlgItemSplitTest, TheServersCountsGiveThePercentage)
{
    // Best: (4 x 10 + 2 x 5) + 3 x 10 + 1 x 20 = 100.
    const struct {
        const char* what;
        std::vector<uint32_t> counts; // the 449 payload after the count
        uint32_t declared;            // the count word
        int32_t percentage;
    } cases[] = {
        {"all at their maximum", {4, 2, 0, 3, 0, 0, 0, 0, 1}, 9, 100},
        {"none", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 9, 0},
        {"some, truncated", {1, 1, 0, 1, 0, 0, 0, 0, 0}, 9, 25},
        {"a count beyond the table is ignored", {4, 2, 0, 3, 0, 0, 0, 0, 1, 77, 88}, 11, 100},
        {"a count word beyond the payload", {1, 0, 0}, 1000, 10},
    };
    // The points per piece come from the held item's records, so an item must be in place before
    // counts can be weighed.
    m_pDlg->PutItem(kHeldSlot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Nine zeros first, so that each case starts from nothing. The last case sends only three
        // values, and counts left from the case before could otherwise add to its result.
        Notify(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE, [](IMessageWriter& w) {
            w.WriteBits(9, 32);
            for (int i = 0; i < 9; ++i)
                w.WriteBits(0, 32);
        });
        Notify(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE, [&](IMessageWriter& w) {
            // The count word is written apart from the values, so a case can announce 1000 and
            // send three. Reading must stop at the end of the payload as well as at the ninth
            // count.
            w.WriteBits(c.declared, 32);
            for (uint32_t v : c.counts)
                w.WriteBits(v, 32);
        });
        EXPECT_EQ(m_pDlg->GetPointBar()->GetProgress(), c.percentage);
        EXPECT_EQ(m_pDlg->GetRoller()->GetTarget(), c.percentage);
        // Counts arrive row by row: index 3 is row 1, column 0, and index 8 is row 2, column 2.
        for (size_t i = 0; i < 9 && i < c.counts.size(); ++i)
            EXPECT_EQ(m_pDlg->GetGained(int32_t(i / 3), int32_t(i % 3)), int32_t(c.counts[i])) << i;
    }
    // A short answer changes nothing.
    Notify(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE);
    // 10 is the result of the last case in the table, so this number has to follow if cases are
    // added or reordered.
    EXPECT_EQ(m_pDlg->GetPointBar()->GetProgress(), 10);
}

// The counts come ahead of the result and are not shown at once. A failure keeps both the item and
// the counts, so the later success can still write the numbers sent before it.
TEST_F(DlgItemSplitTest, SuccessWritesTheCountsAndFailureKeepsTheItem)
{
    m_pDlg->PutItem(kHeldSlot);
    Notify(INLMSG_ITEM_SPLIT_GAIN_ITEM_COUNT_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(9, 32);
        for (uint32_t v : {3u, 1u, 0u, 2u, 0u, 0u, 0u, 0u, 1u})
            w.WriteBits(v, 32);
    });
    Notify(INLMSG_ITEM_SPLIT_FAILED);
    EXPECT_EQ(m_pDlg->GetHeldIndex(), kHeldSlot);
    EXPECT_FALSE(m_pDlg->GetPointBar()->IsVisible());

    Notify(INLMSG_ITEM_SPLIT_OK);
    EXPECT_EQ(m_pDlg->GetHeldIndex(), -1);
    EXPECT_FALSE(BagSlotLocked(kHeldSlot));
    EXPECT_TRUE(m_pDlg->GetPointBar()->IsVisible());
    EXPECT_TRUE(m_pDlg->GetRoller()->IsVisible());
    const int32_t gained[3][3] = {{3, 1, -1}, {2, -1, -1}, {-1, -1, 1}}; // -1: no gain there
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) {
            SCOPED_TRACE(testing::Message() << row << "," << column);
            std::u16string expected;
            if (gained[row][column] >= 0)
                FormatW(expected, Text("IDS_DLG_ITEMSPLIT_GAIN_COUNT_FMT1").c_str(), gained[row][column]);
            // Where the records name no gain, the expected text stays empty. The label must not
            // show a zero there.
            EXPECT_EQ(m_pDlg->GetGainCount(row, column)->GetCaption(), expected);
        }
}

// Closed by the server during the chant, the window lets its item go and
// the chant runs out on the hidden window's frames, asking nothing; then
// the hidden window is left out of the frames.
TEST_F(DlgItemSplitTest, AChantCutByClosingRunsOutWhileHidden)
{
    m_pDlg->Show(false);
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
    // Taken while the dialog is hidden and idle, this is the baseline for the frame counts below:
    // idle + 1 means that the dialog is the one extra hidden window visited.
    const uint64_t idle = HiddenVisitsOfAFrame();
    Notify(INLMSG_ITEM_SPLIT_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    m_pDlg->PutItem(kHeldSlot);
    SplitAndAnswer(1);
    ASSERT_TRUE(m_pDlg->IsChanting());
    ClearSent();
    Notify(INLMSG_ITEM_SPLIT_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    ASSERT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_TRUE(m_pDlg->IsChanting());
    // The frame in which the chant ends is still counted as a visit, and only the next one is back
    // at idle. The limit of six keeps a chant that never ends from looping forever; the check
    // after the loop then reports it.
    for (int i = 0; i < 6 && m_pDlg->IsChanting(); ++i)
        EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_FALSE(m_pDlg->IsChanting());
    EXPECT_EQ(m_pDlg->GetSplitButton()->GetCaption(), Text("IDS_DLG_ITEMSPLIT_BTNSPLIT"));
    EXPECT_TRUE(SplitRequests().empty());
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle);
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
}

TEST_F(DlgItemSplitTest, TheServerOpensAndClosesIt)
{
    m_pDlg->Show(false);
    ClearPlayerStatus();
    ClearSent();
    Notify(INLMSG_ITEM_SPLIT_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    EXPECT_TRUE(m_pDlg->IsVisible());
    const std::vector<uint32_t>& statuses = GetPlayerStatusSet();
    // Counting instead of searching also catches a status that was added twice.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 1025u), 1);
    EXPECT_FALSE(m_pDlg->GetPointBar()->IsVisible());

    m_pDlg->PutItem(kHeldSlot);
    ASSERT_TRUE(BagSlotLocked(kHeldSlot));
    Notify(INLMSG_ITEM_SPLIT_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_FALSE(BagSlotLocked(kHeldSlot));
    EXPECT_EQ(std::count(GetPlayerStatusSet().begin(), GetPlayerStatusSet().end(), 1025u), 0);
    // Nothing has been cleared since before the opening, so the single message also shows that
    // opening the dialog and putting the item in send no such notice.
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    // The fields are read in the order and width in which they were written: 64 bits with only bit
    // 25 set, then 8 bits holding 2, and nothing after them.
    EXPECT_EQ(read.Bits(64), 0x2000000u);
    EXPECT_EQ(read.Bits(8), 2u);
    EXPECT_EQ(read.Remaining(), 0u);

    // Escape hides it too.
    m_pDlg->Show(true);
    // The key goes to the focused window, so the dialog is given the focus before Escape (27) is
    // pressed.
    GetWindowManager()->FindScreen(kScreenWorld)->SetFocusWindow(m_pDlg);
    m_pBed->PressKey(27);
    EXPECT_FALSE(m_pDlg->IsVisible());
}

} // namespace
