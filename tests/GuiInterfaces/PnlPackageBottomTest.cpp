// The inventory's bottom panel: the split of a stack (its drag rules, the
// pick with the amount box, the placing and the throwing away, also from a
// Shift-click and from a storage slot) and the Tidy button's rest.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CursorMgr.h"
#include "DlgPackage.h"
#include "DlgSystemPrompt.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDInputBoxNumber.h"
#include "HUDKeys.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "ItemHelpers.h"
#include "ItemTestSupport.h"
#include "KyvTime.h"
#include "PnlPackageBottom.h"
#include "RichLabelElements.h"
#include "DlgP2PTrade.h"
#include "SlotObject.h"

namespace {

// Plays a whole split inside a modal loop. Clicking the Split button or calling BeginSplit does
// not return until the split has ended, so a test first queues its steps on m_pBed (the press on a
// slot, the answer to the amount box, the placing press) and only then starts the split; the steps
// run in queue order. SetUp fills the bag the steps work on, AnswerAmount records the amount boxes
// it answers, and the outcome is read from the sent request words, the held state of the slots and
// the prompt lines.
class PnlPackageBottomTest : public itemtest::ItemWindowTest {
public:
    using ItemWindowTest::BlockItemActions;
    using ItemWindowTest::m_Items;

protected:
    // The layouts have to be in the bed before LoadWorld reads them, and the bag content in place
    // before the update message announces it. The last ClearSent drops whatever the loading sent,
    // so a test sees its own requests only.
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                                   "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml",
                                   "DlgPackage_PanelSlot4.xml", "DlgSystem_Prompt.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPrompt = LoadWorld<DlgSystemPrompt>("DlgSystem_Prompt.xml");
        ASSERT_NE(m_pPrompt, nullptr);
        m_pBag = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pBag, nullptr);
        m_pBottom = m_pBag->GetBottomPanel();
        m_ItemData.AddItem(100, 2);
        m_ItemData.AddItem(200, 2);
        // The last argument is the key of the item. Tests put the same item and count back under
        // another key to stand for a different stack.
        m_Items.Put(2, 0, 100, 5, "stack-a");
        m_Items.Put(2, 1, 200, 1, "single");
        m_Items.Resize(2, 100);
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
        m_pBag->Show(true);
        ClearSent();
    }
    void TearDown() override
    {
        CloseTrade();
        CCursorMgr::GetInstance()->Unlock();
        CCursorMgr::GetInstance()->SetDefaultCursor();
        ItemWindowTest::TearDown();
    }

    // A left press on the window during a loop, as the player gives it.
    static void PressOn(CHUDWindow* window)
    {
        const HUD_POSITION at = window->GetScreenPos();
        GetWindowManager()->OnLButtonDown(HUD_POSITION(at.x + 4, at.y + 4));
    }
    // A left press where no window is.
    static void PressOnNothing()
    {
        HUD_POSITION ignored;
        const HUD_POSITION corner(GetHUDSystem()->GetScreenSize().width - 2,
                                  GetHUDSystem()->GetScreenSize().height - 2);
        ASSERT_EQ(GetWindowManager()->GetActiveScreen()->WindowFromPoint(corner, ignored), nullptr);
        GetWindowManager()->OnLButtonDown(corner);
    }
    // The next amount box is answered: a positive amount is entered and
    // confirmed, 0 cancels. 'during' runs while the box is up.
    void AnswerAmount(int32_t amount, std::function<void()> during = nullptr)
    {
        // The box does not exist yet when this is called, so the step looks it up when it runs.
        // 'amount' and 'during' are captured by value because the step outlives this call.
        m_pBed->QueueInput([this, amount, during] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            auto* box = dynamic_cast<CHUDInputBoxNumber*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgInputBox"; }, nullptr,
                true));
            ASSERT_NE(box, nullptr);
            // Read before 'during' and before SetValue, so the third text is the number the box
            // offers by itself and not the one entered here.
            m_AmountBoxes.push_back({box->GetCaption() ? box->GetCaption()->GetText() : std::u16string(),
                                     box->GetLabel()->GetCaption(), box->GetNumberEdit()->GetText()});
            if (during)
                during();
            if (amount > 0) {
                box->GetNumberEdit()->SetValue(amount);
                box->GetOKButton()->Click();
            } else {
                box->GetCancelButton()->Click();
            }
        });
    }
    std::vector<std::u16string> PromptLines() const
    {
        std::vector<std::u16string> lines;
        for (CHUDRichLabelParagraph* paragraph : m_pPrompt->GetText()->GetParagraphs()) {
            std::u16string wide;
            for (CHUDRichLabelElement* element : paragraph->GetElements())
                wide += element->GetText();
            lines.push_back(wide);
        }
        return lines;
    }
    std::vector<std::vector<uint32_t>> SentWords() const
    {
        // Keeps just the words of the requests, so a test can compare them with literal lists. A
        // move reads 6, 261, source container, source slot, target container, target slot, amount;
        // throwing away reads 6, 263, container, slot, amount.
        std::vector<std::vector<uint32_t>> words;
        for (const worldtest::Request& request : Requests())
            words.push_back(request.words);
        return words;
    }
    bool Held(int32_t index) const { return (m_pBag->FindSlot(index)->GetObjectState() & kSlotStateHeld) != 0; }

public:
    // Public, like the two using declarations above, because the case functions reach these
    // members through a PnlPackageBottomTest reference. A test body sits in a class derived from
    // the fixture, and C++ does not let such a class use protected members through a reference to
    // its base.
    void OpenTrade()
    {
        m_pTrade = new DlgP2PTrade();
        ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pTrade));
        m_pTrade->Show(true);
    }
    void CloseTrade()
    {
        if (m_pTrade)
            GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pTrade, true);
        m_pTrade = nullptr;
    }


protected:
    struct AmountBox {
        std::u16string caption, label, start;
    };
    DlgSystemPrompt* m_pPrompt = nullptr;
    DlgPackage* m_pBag = nullptr;
    PnlPackageBottom* m_pBottom = nullptr;
    DlgP2PTrade* m_pTrade = nullptr;
    std::vector<AmountBox> m_AmountBoxes;
};

// What the split accepts depends on whether a stack has been picked, so the checks themselves run
// as queued steps in the loop, once before the pick and once after it.
TEST_F(PnlPackageBottomTest, TheSplitAcceptsBagAndStorageSlotsOnly)
{
    CHUDButton* split = m_pBottom->GetSplitButton();
    CHUDSlot trade(nullptr, 1, HUD_RECT(0, 0, 32, 32));
    // The window data carries the container number; 5 is neither the bag (2) nor the storage (4)
    // of these tests.
    trade.SetWindowData(5);
    trade.SetObject(CreateItemSlotObject(m_Items.GetItem(2, 0), 1));
    struct Case {
        const char* what;
        CHUDWindow* target;
        bool accepted;
        bool prompt;
    };
    const auto check = [&](const auto& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            m_pPrompt->GetText()->Clear();
            CSlotDragData payload;
            CHUDDragMessage drag(split, &payload);
            EXPECT_EQ(drag.CanDrop(c.target), c.accepted ? 1 : 0);
            EXPECT_EQ(PromptLines().size(), c.prompt ? 1u : 0u);
        }
    };
    // Before the pick a stack is wanted: a filled bag slot is accepted, an empty one refused
    // without a word, and of the refused targets the trade slot alone gives a prompt.
    const Case nothingPicked[] = {
        {"a bag stack", m_pBag->FindSlot(0), true, false},
        {"an empty bag slot", m_pBag->FindSlot(2), false, false},
        {"nothing", nullptr, true, false},
        {"the button itself", split, false, false},
        {"a trade slot", &trade, false, true},
        {"another control", m_pBag->GetPageBox(1), false, false},
    };
    // After the pick a place is wanted, so the empty slot changes from refused to accepted, and
    // the other control now gives a prompt too.
    const Case stackPicked[] = {
        {"an empty bag slot", m_pBag->FindSlot(2), true, false},
        {"a locked bag slot", m_pBag->FindSlot(3), false, true},
        {"another control", m_pBag->GetPageBox(1), false, true},
        {"a trade slot", &trade, false, true},
    };
    m_pBed->QueueInput([&] {
        SCOPED_TRACE("nothing picked");
        check(nothingPicked);
        PressOn(m_pBag->FindSlot(0));
    });
    AnswerAmount(2);
    m_pBed->QueueInput([&] {
        SCOPED_TRACE("a stack picked");
        m_pBag->LockItem(3);
        check(stackPicked);
        // A right press ends the mode.
        GetWindowManager()->OnRButtonDown(HUD_POSITION(1, 1));
    });
    split->Click();
    EXPECT_EQ(m_pBottom->GetPickedSlot(), nullptr);
    EXPECT_FALSE(Held(0));
    EXPECT_TRUE(SentWords().empty());
    ASSERT_EQ(m_AmountBoxes.size(), 1u);
    EXPECT_EQ(m_AmountBoxes[0].caption, Text("IDS_DLG_PACKAGE_DEPART_CONFIRM"));
    EXPECT_EQ(m_AmountBoxes[0].label, Text("IDS_DLG_PACKAGE_DEPART_NUM"));
    EXPECT_EQ(m_AmountBoxes[0].start, u"1");
    EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    trade.SetObject(nullptr);
}

TEST_F(PnlPackageBottomTest, ThePickedAmountMovesToTheSlotItIsPutOn)
{
    // Through the Split button: pick slot 0 (5 items), answer the box, put
    // the amount on bag slot 7.
    struct Case {
        const char* what;
        int32_t amount; // 0 cancels the box
        std::function<void(PnlPackageBottomTest&)> before;
        // Changes slot 0 behind the open box. Item 100 with 5 pieces under the key "another" is a
        // different stack, and "stack-a" with 2 pieces cannot give the 3 asked for; both end the
        // split with nothing sent.
        std::function<void(PnlPackageBottomTest&)> duringBox;
        bool placing; // the loop goes on after the box
        std::vector<std::vector<uint32_t>> sent;
        // Empties slot 0 after the amount was accepted. The loop is still waiting for a place
        // then, so the loss shows at the placing and no request goes out.
        std::function<void(PnlPackageBottomTest&)> beforePlacing = nullptr;
    } cases[] = {
        {"part of the stack", 3, nullptr, nullptr, true, {{6, 261, 2, 0, 2, 7, 3}}},
        {"the whole stack", 5, nullptr, nullptr, true, {{6, 261, 2, 0, 2, 7, 5}}},
        {"2 of a stack of 2", 2, [](PnlPackageBottomTest& t) { t.m_Items.Put(2, 0, 100, 2, "stack-a"); }, nullptr,
         true, {{6, 261, 2, 0, 2, 7, 2}}},
        {"a cancelled box", 0, nullptr, nullptr, false, {}},
        {"moves blocked", 3, [](PnlPackageBottomTest& t) { t.BlockItemActions(); }, nullptr, true, {}},
        {"moves blocked while trading",
         3,
         [](PnlPackageBottomTest& t) {
             t.BlockItemActions();
             // The open trade lifts the effect of the block: the blocked case without it sends
             // nothing, this one sends the same move as an unblocked player.
             t.OpenTrade();
         },
         nullptr,
         true,
         {{6, 261, 2, 0, 2, 7, 3}}},
        {"the stack sold while the box was up", 3, nullptr,
         [](PnlPackageBottomTest& t) { t.m_Items.Put(2, 0, 100, 5, "another"); }, false, {}},
        {"the stack used down to 2 while the box was up", 3, nullptr,
         [](PnlPackageBottomTest& t) { t.m_Items.Put(2, 0, 100, 2, "stack-a"); }, false, {}},
        {"the stack thrown away before the placing", 3, nullptr, nullptr, true, {},
         [](PnlPackageBottomTest& t) { t.m_Items.Put(2, 0, 0, 0, ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave the block, the trade window and the stack changed, so all three are
        // put back before 'before' runs.
        ClearPlayerStatus();
        CloseTrade();
        m_Items.Put(2, 0, 100, 5, "stack-a");
        if (c.before)
            c.before(*this);
        ClearSent();
        bool heldDuringBox = false;
        m_pBed->QueueInput([&] { PressOn(m_pBag->FindSlot(0)); });
        AnswerAmount(c.amount, [&] {
            heldDuringBox = Held(0);
            if (c.duringBox)
                c.duringBox(*this);
        });
        // Without a placing to wait for, the press must not be queued: the loop has already ended
        // and the step would stay in the queue, which the last check of the case reports.
        if (c.placing)
            m_pBed->QueueInput([&] {
                if (c.beforePlacing)
                    c.beforePlacing(*this);
                PressOn(m_pBag->FindSlot(7));
            });
        m_pBottom->GetSplitButton()->Click();
        EXPECT_TRUE(heldDuringBox);
        EXPECT_EQ(SentWords(), c.sent);
        EXPECT_EQ(m_pBottom->GetPickedSlot(), nullptr);
        EXPECT_FALSE(Held(0));
        EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    }
}

// One piece cannot be divided, so the press gives a prompt in place of an amount box and the mode
// ends by itself; no further step is queued to end it.
TEST_F(PnlPackageBottomTest, ASingleItemCannotBeSplit)
{
    m_pBed->QueueInput([&] { PressOn(m_pBag->FindSlot(1)); });
    m_pBottom->GetSplitButton()->Click();
    EXPECT_TRUE(m_AmountBoxes.empty());
    EXPECT_EQ(Prompts(), 1u);
    EXPECT_TRUE(SentWords().empty());
    EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    // A Shift-click on it starts nothing either: the slot drags as usual.
    EXPECT_EQ(m_pBottom->BeginSplit(m_pBag->FindSlot(1)), 0);
    EXPECT_EQ(m_pBottom->BeginSplit(nullptr), 0);
}

TEST_F(PnlPackageBottomTest, APickedAmountPutOnNothingIsThrownAwayAfterAsking)
{
    struct Case {
        const char* what;
        int32_t answer;
        bool trading;
        std::vector<std::vector<uint32_t>> sent;
    } cases[] = {
        {"yes", 2, false, {{6, 263, 2, 0, 3}}},
        {"yes while trading", 2, true, {{6, 263, 2, 0, 3}}},
        {"no", 4, false, {}},
    };
    // Slot 0 is not refilled between the cases, so each one also relies on the earlier ones having
    // left its 5 pieces in the bag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseTrade();
        if (c.trading)
            OpenTrade();
        ClearSent();
        m_Boxes.clear();
        m_pBed->QueueInput([&] { PressOn(m_pBag->FindSlot(0)); });
        AnswerAmount(3);
        m_pBed->QueueInput([&] { PressOnNothing(); });
        AnswerBox(c.answer);
        m_pBottom->GetSplitButton()->Click();
        EXPECT_EQ(m_Boxes, (std::vector<std::u16string>{Text("IDS_DISCARD_YESNO")}));
        EXPECT_EQ(SentWords(), c.sent);
        EXPECT_FALSE(Held(0));
        EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    }
}

TEST_F(PnlPackageBottomTest, AShiftClickSplitsABagOrStorageStack)
{
    m_Items.Put(4, 3, 100, 4, "stored");
    // Stands for a slot of the storage window: window data 4 is the container and tag 3 the slot,
    // and both come back as the source words 4, 3 of the request.
    CHUDSlot stored(nullptr, 1, HUD_RECT(0, 0, 32, 32));
    stored.SetWindowData(4);
    stored.SetTag(3);
    stored.SetObject(CreateItemSlotObject(m_Items.GetItem(4, 3), 1));

    // A Shift-click on the bag stack, Shift held through the client shell's
    // key handler: the amount, then the placing.
    AnswerAmount(2);
    m_pBed->QueueInput([&] { PressOn(m_pBag->FindSlot(9)); });
    // Shift goes down before the press and up after it. The press returns when the split is over,
    // so Shift is still held at the placing on slot 9, which goes through all the same.
    ShellKeyDown(kKeyShift);
    PressOn(m_pBag->FindSlot(0));
    ShellKeyUp(kKeyShift);
    EXPECT_EQ(SentWords(), (std::vector<std::vector<uint32_t>>{{6, 261, 2, 0, 2, 9, 2}}));
    EXPECT_FALSE(Held(0));

    // A storage stack into the bag.
    ClearSent();
    AnswerAmount(4);
    m_pBed->QueueInput([&] { PressOn(m_pBag->FindSlot(8)); });
    EXPECT_EQ(m_pBottom->BeginSplit(&stored), 1);
    EXPECT_EQ(SentWords(), (std::vector<std::vector<uint32_t>>{{6, 261, 4, 3, 2, 8, 4}}));

    // A storage stack put on nothing is let go without asking.
    ClearSent();
    m_Boxes.clear();
    AnswerAmount(1);
    m_pBed->QueueInput([&] { PressOnNothing(); });
    // 1 says that a split was started, not that something was moved; a single item or no slot
    // gives 0.
    EXPECT_EQ(m_pBottom->BeginSplit(&stored), 1);
    EXPECT_TRUE(m_Boxes.empty());
    EXPECT_TRUE(SentWords().empty());
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    EXPECT_EQ(m_pBottom->GetPickedSlot(), nullptr);
    EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    stored.SetObject(nullptr);
}

TEST_F(PnlPackageBottomTest, TheTidyButtonRestsAMinuteAfterASuccessfulTidy)
{
    CHUDButton* tidy = m_pBottom->GetTidyButton();
    const auto answer = [this](uint32_t result) {
        Notify(INLMSG_TIDY_ITEM_RESPONSE, [result](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(result, 32);
        });
    };
    const auto tick = [this](uint32_t milliseconds) {
        m_pBed->AdvanceClock(milliseconds);
        CTimerList::GetInstance()->Update();
    };
    answer(0);
    EXPECT_TRUE(tidy->IsEnable());
    answer(1);
    EXPECT_FALSE(tidy->IsEnable());
    // The rest has to be exceeded: at exactly kTidyRestMs the button is still off, 1 ms later it
    // is on.
    tick(PnlPackageBottom::kTidyRestMs);
    EXPECT_FALSE(tidy->IsEnable());
    tick(1);
    EXPECT_TRUE(tidy->IsEnable());
    // A logout gives it back at once, and the stopped rest changes nothing
    // after the next tidy.
    answer(1);
    tick(30000);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(tidy->IsEnable());
    // Switched off by hand so that a leftover timer would show: 30000 + 40000 ms lie past the
    // minute, and a rest still running would switch the button on.
    tidy->Enable(false);
    tick(40000);
    EXPECT_FALSE(tidy->IsEnable());
}

} // namespace
