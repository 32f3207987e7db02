// The person-to-person trade window: built from its layout (a missing
// control fails it with the log line), a started trade, the agreement in
// both lock orders, the own offer from the bag and back, the silver offer,
// the finish results, and the client shell's trade end through the trade
// windows' service.
#include "BagItemTestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include "CurrencyManageSpec.h"
#include "DlgMoneyInputBox.h"
#include "DlgP2PTrade.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "PlayerStatus.h"
#include "SlotObject.h"
#include "TradeWindowService.h"
#include "TradeWindows.h"

namespace {

// Item id shared by the own and the opposite offers. SetUp registers it before a test can put an
// item under it or fetch its template.
constexpr uint32_t kP2PTradeItem = 6100;

// Plays the server for the window: the helpers send it the trade notifications, and TradeRequests
// reads back what the window sent in answer. The window itself belongs to the world screen that
// LoadWorld puts it on, so m_pTrade is a plain pointer here.
class DlgP2PTradeTest : public bagtest::BagItemTest {
protected:
    void SetUp() override
    {
        BagItemTest::SetUp();
        // Both layouts have to be in the test bed before they are needed: the trade window is
        // loaded below, and the money box opens later from its money button.
        for (const char* layout : {"DlgP2PTrade.xml", "DlgMoneyInputBox.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The global points into the fixture itself, so TearDown has to clear it before the
        // fixture goes.
        g_pCurrencyManageSpec = &m_Money;
        m_ItemData.AddItem(kP2PTradeItem, 3).iStackCount = 20;
        m_Items.EmptyBag(20);
        m_pTrade = LoadWorld<DlgP2PTrade>("DlgP2PTrade.xml");
        ASSERT_NE(m_pTrade, nullptr);
        // Requests sent while the window was being built are dropped, so a test counts just its
        // own.
        ClearSent();
    }
    void TearDown() override
    {
        g_pCurrencyManageSpec = nullptr;
        // The status set is read through a free function and not through the fixture, so a test
        // that ends with its trade still open would otherwise leave 1003 set for the next one.
        ClearPlayerStatus();
        BagItemTest::TearDown();
    }

    // The message carries two strings. The first becomes the partner's name; the second is filler,
    // as the own name label shows "Me" from the player instead.
    void StartTrade(const char* opposite = "Other")
    {
        Notify(INLMSG_TRADE_START, [opposite](IMessageWriter& w) {
            for (const char* text : {opposite, "ignored"}) {
                HSTRING handle = g_pLTClient->CreateString(text);
                w.WriteStringHandle(handle);
                g_pLTClient->FreeString(handle);
            }
        });
    }
    // The item goes into the own trade container first, because the window looks it up there when
    // the notification arrives; an add without its item is dropped. kNoBagSlot as the bag slot
    // means that no origin is recorded, so the item can't be sent back by a right click.
    void SelfAdd(uint32_t selfSlot, uint32_t bagSlot, uint32_t stack = 4)
    {
        m_Items.Put(DlgP2PTrade::kContainerSelf, uint8_t(selfSlot), kP2PTradeItem, "T1", stack);
        Notify(INLMSG_TRADE_SELF_ADD, [selfSlot, bagSlot](IMessageWriter& w) {
            w.WriteBits(selfSlot, 16);
            w.WriteBits(bagSlot, 16);
        });
    }
    // Tells the window alone: the item that SelfAdd put stays in m_Items, so an emptied slot comes
    // from the notification and not from a missing item.
    void SelfRemove(uint32_t selfSlot)
    {
        Notify(INLMSG_TRADE_SELF_REMOVE, [selfSlot](IMessageWriter& w) { w.WriteBits(selfSlot, 16); });
    }
    void Finish(int32_t result)
    {
        // The cast keeps the bit pattern, so a result of -1 travels as 32 set bits and reaches the
        // window as a negative number again.
        Notify(INLMSG_TRADE_SERVER_FINISH, [result](IMessageWriter& w) { w.WriteBits(uint32_t(result), 32); });
    }
    // One button serves both steps of the agreement, and its caption tells which step the next
    // click takes.
    std::u16string LockCaption() const { return m_pTrade->GetLockButton()->GetCaption(); }
    // The requests with their send flags: {event, fields..., flags}.
    std::vector<std::vector<uint32_t>> TradeRequests() const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // The leading word is the same for every message picked here, so it is dropped and
            // each list starts with the event.
            read.U32();
            std::vector<uint32_t> words;
            // Reads whole words only. A cancel with no fields gives {INLMSG_TRADE_FINISH, 0},
            // where the 0 is the send flag appended below and not a field.
            while (read.Remaining() >= 32)
                words.push_back(read.U32());
            words.push_back(m.m_Flags);
            out.push_back(words);
        }
        return out;
    }
    // Runs the money action; the box gets the sum in wen and 'answer'.
    void OfferMoney(const std::u16string& wen, std::function<void(DlgMoneyInputBox*)> answer)
    {
        // Queued before the click, since the box has already closed again when Click returns. The
        // text and the answer are captured by value, so the queued step does not depend on the
        // caller's arguments.
        m_pBed->QueueInput([this, wen, answer] {
            DlgMoneyInputBox* box = m_pTrade->GetOpenMoneyBox();
            // A failed ASSERT leaves just this lambda. The click below still returns to the test,
            // which goes on with the failure recorded.
            ASSERT_NE(box, nullptr);
            box->GetWenEdit()->SetText(wen);
            answer(box);
        });
        m_pTrade->GetMoneyButton()->Click();
        EXPECT_EQ(m_pTrade->GetOpenMoneyBox(), nullptr);
    }

    CCurrencyManageSpec m_Money;
    DlgP2PTrade* m_pTrade = nullptr;
};

} // namespace

TEST_F(DlgP2PTradeTest, BuildsFromItsLayoutAndAMissingControlFailsItWithTheLogLine)
{
    EXPECT_EQ(g_pDlgP2PTrade, m_pTrade);
    for (int32_t n = 0; n < DlgP2PTrade::kSlotCount; ++n) {
        // The own slots are of kind 5 and the opposite ones of kind 9, the same 9 under which the
        // tests put the partner's items. The opposite slots are inactive because they only display
        // the other offer.
        EXPECT_EQ(m_pTrade->GetSelfSlot(n)->GetSlotKind(), 5);
        EXPECT_EQ(m_pTrade->GetOppositeSlot(n)->GetSlotKind(), 9);
        EXPECT_EQ(m_pTrade->GetOppositeSlot(n)->GetSlotIndex(), n);
        EXPECT_FALSE(m_pTrade->GetOppositeSlot(n)->IsActive());
    }
    // Pairs a control to cut from the layout with the member text the log line has to name. For
    // the slots the text keeps the literal nIdx, so the log names the array but not which slot was
    // missing.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgP2PTrade_Self", "m_pPanelSelf"},
        {"DlgP2PTrade_Button_Lock", "m_ui.m_pBtnLock"},
        {"DlgP2PTrade_Self_Button_Money", "m_ui.m_pBtnInputMoney2"},
        {"DlgP2PTrade_Trader_Label_State", "m_ui.m_pLblOppositeState"},
        {"DlgP2PTrade_Self_Slot11", "m_ui.m_aSelfSlots[nIdx]"},
        {"DlgP2PTrade_Trader_Slot0", "m_ui.m_aOtherPlayerSlots[nIdx]"},
    };
    for (const auto& c : cases) {
        m_pBed->WriteFile("HUD/DlgP2PTrade.xml", LayoutWithout("DlgP2PTrade.xml", c.control));
        // Without this, a line logged for an earlier control could satisfy the search below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgP2PTrade>("DlgP2PTrade.xml"), nullptr) << c.control;
        bool logged = false;
        // The failure text, the member and the source path have to stand in one and the same line;
        // spread over several lines they don't count.
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            logged = logged || (line.find("Load Control Failed") != std::string::npos &&
                                line.find(c.member) != std::string::npos &&
                                line.find("GuiInterfaces\\DlgP2PTrade") != std::string::npos);
        EXPECT_TRUE(logged) << c.control;
    }
    // The loop overwrote the real layout file, so the complete one is put back after the last
    // broken copy.
    m_pBed->WriteFile("HUD/DlgP2PTrade.xml", logintest::ReadSourceFile("DlgP2PTrade.xml"));
}

TEST_F(DlgP2PTradeTest, AStartedTradeShowsAnEmptyWindowWithBothNamesAndHoldsTheTradeStatus)
{
    m_Items.Put(9, 0, kP2PTradeItem, "O1");
    // A leftover object in the slot shows that the start clears the display even though the
    // partner's container already holds an item. That item appears only with the later opposite
    // update.
    m_pTrade->GetOppositeSlot(0)->SetObject(CreateItemTemplateSlotObject(m_ItemData.GetItemTemplate(kP2PTradeItem)));
    StartTrade("Merchant");
    ASSERT_TRUE(m_pTrade->IsVisible());
    EXPECT_TRUE(m_pPackage->IsVisible());
    EXPECT_EQ(m_pTrade->GetOppositeNameLabel()->GetCaption(), u"Merchant");
    EXPECT_EQ(m_pTrade->GetSelfNameLabel()->GetCaption(), u"Me");
    EXPECT_EQ(m_pTrade->GetMoneyButton()->GetCaption(), Text("IDS_DLG_P2PTRADE_INPUTMONEY"));
    EXPECT_EQ(m_pTrade->GetOppositeMoneyLabel()->GetCaption(), FormatMoney(0, true, 0));
    EXPECT_EQ(m_pTrade->GetOppositeStateLabel()->GetCaption(), Text("IDS_DLG_P2PTRADE_UNLOCK"));
    EXPECT_EQ(LockCaption(), Text("IDS_DLG_P2PTRADE_LOCK"));
    EXPECT_TRUE(m_pTrade->GetLockButton()->IsEnable());
    EXPECT_EQ(m_pTrade->GetOppositeSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pTrade->FindFreeSelfSlot(), 0);
    // 1003 is the status held for as long as the trade lasts; the cancel at the end must take it
    // away again.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1003});

    // The partner's offer and silver.
    Notify(INLMSG_TRADE_OPPOSITEUPDATE);
    EXPECT_NE(m_pTrade->GetOppositeSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pTrade->GetOppositeSlot(1)->GetObject(), nullptr);
    // The first word picks the side and the second is the sum: 0 sets the partner's label, 1 in
    // the next message sets the caption of the own money button.
    Notify(INLMSG_TRADE_OFFERGOLDCONFIRM, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(12345, 32);
    });
    EXPECT_EQ(m_pTrade->GetOppositeMoneyLabel()->GetCaption(), FormatMoney(12345, true, 0));
    Notify(INLMSG_TRADE_OFFERGOLDCONFIRM, [](IMessageWriter& w) {
        w.WriteBits(1, 32);
        w.WriteBits(700, 32);
    });
    EXPECT_EQ(m_pTrade->GetMoneyButton()->GetCaption(), FormatMoney(700, true, 0));

    // Cancel ends the trade and the status.
    ClearSent();
    m_pTrade->GetCancelButton()->Click();
    EXPECT_FALSE(m_pTrade->IsVisible());
    EXPECT_EQ(TradeRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_TRADE_FINISH, 0}}));
    EXPECT_TRUE(GetPlayerStatusSet().empty());
}

TEST_F(DlgP2PTradeTest, BothLockOrdersEndInTheTradeButtonAndTradeSubmits)
{
    const bool selfFirst[] = {true, false};
    for (bool first : selfFirst) {
        SCOPED_TRACE(first ? "own lock first" : "opposite lock first");
        // Ends the trade that the first pass leaves open, so the second starts unlocked. Hiding a
        // running trade sends a finish request, which is why the sent list is cleared further
        // down.
        m_pTrade->Show(false);
        StartTrade();
        SelfAdd(0, DlgP2PTrade::kNoBagSlot);
        // An item in opposite slot 3 is needed before the lock, so that the locked mark on the
        // partner's side can be checked on a real object.
        m_Items.Put(9, 3, kP2PTradeItem, "O3");
        Notify(INLMSG_TRADE_OPPOSITEUPDATE);
        ClearSent();
        if (first) {
            m_pTrade->OnLockButton();
            // With the own lock alone the button waits: it is disabled and keeps the lock caption
            // until the partner confirms. Bit 0 of the object state marks the offered item as
            // locked.
            EXPECT_FALSE(m_pTrade->GetLockButton()->IsEnable());
            EXPECT_EQ(LockCaption(), Text("IDS_DLG_P2PTRADE_LOCK"));
            EXPECT_FALSE(m_pTrade->GetMoneyButton()->IsEnable());
            EXPECT_TRUE(m_pTrade->GetSelfSlot(0)->GetObjectState() & 1);
            Notify(INLMSG_TRADE_SERVER_CONFIRM);
        } else {
            Notify(INLMSG_TRADE_SERVER_CONFIRM);
            EXPECT_EQ(m_pTrade->GetOppositeStateLabel()->GetCaption(), Text("IDS_DLG_P2PTRADE_LOCK"));
            EXPECT_EQ(LockCaption(), Text("IDS_DLG_P2PTRADE_LOCK"));
            // The partner's lock alone must leave the button usable, as the own lock is still to
            // come.
            EXPECT_TRUE(m_pTrade->GetLockButton()->IsEnable());
            m_pTrade->OnLockButton();
        }
        // From here both orders have to look the same: the button is enabled again and its caption
        // has changed from lock to trade.
        EXPECT_EQ(LockCaption(), Text("IDS_DLG_P2PTRADE"));
        EXPECT_TRUE(m_pTrade->GetLockButton()->IsEnable());
        EXPECT_TRUE(m_pTrade->GetOppositeSlot(3)->GetObjectState() & 1);
        // A second confirmation changes nothing.
        Notify(INLMSG_TRADE_SERVER_CONFIRM);
        EXPECT_EQ(LockCaption(), Text("IDS_DLG_P2PTRADE"));
        // The same button now submits, and it is disabled at once so that the submit can't be sent
        // twice.
        m_pTrade->GetLockButton()->Click();
        EXPECT_FALSE(m_pTrade->GetLockButton()->IsEnable());
        // The two agreement requests go out with send flag 1.
        EXPECT_EQ(TradeRequests(),
                  (std::vector<std::vector<uint32_t>>{{INLMSG_TRADE_CONFIRM, 1}, {INLMSG_TRADE_SUBMIT, 1}}));
        Notify(INLMSG_TRADE_SERVER_SUBMIT);
        EXPECT_EQ(m_pTrade->GetOppositeStateLabel()->GetCaption(), Text("IDS_DLG_P2PTRADE_WAITFORTRADE"));
    }
}

TEST_F(DlgP2PTradeTest, AnUnlockForTheOwnSideReopensTheOfferAndOneForTheOppositeChangesNothing)
{
    StartTrade();
    SelfAdd(0, DlgP2PTrade::kNoBagSlot);
    m_pTrade->OnLockButton();
    EXPECT_TRUE(m_pTrade->GetSelfSlot(0)->GetObjectState() & 1);
    // The single bit names the side. 0 is the partner, and the own lock must survive it; 1 is the
    // own side, which gets back the lock button, the money button and unmarked items.
    Notify(INLMSG_UNLOCK_TRADE, [](IMessageWriter& w) { w.WriteBits(0, 1); });
    EXPECT_TRUE(m_pTrade->IsSelfLocked());
    EXPECT_FALSE(m_pTrade->GetLockButton()->IsEnable());
    Notify(INLMSG_UNLOCK_TRADE, [](IMessageWriter& w) { w.WriteBits(1, 1); });
    EXPECT_FALSE(m_pTrade->IsSelfLocked());
    EXPECT_TRUE(m_pTrade->GetLockButton()->IsEnable());
    EXPECT_TRUE(m_pTrade->GetMoneyButton()->IsEnable());
    EXPECT_FALSE(m_pTrade->GetSelfSlot(0)->GetObjectState() & 1);
}

TEST_F(DlgP2PTradeTest, OwnItemsComeFromTheBagAndARightClickSendsThemBack)
{
    StartTrade();
    // The bag slot is locked by hand here, because the add notification only records where the
    // item came from. Removing the item later is what unlocks the slot.
    m_pPackage->LockItem(7);
    SelfAdd(0, 7, 4);
    // This item has no bag slot, so two own slots are filled while just one origin is recorded.
    SelfAdd(1, DlgP2PTrade::kNoBagSlot, 2);
    ASSERT_NE(m_pTrade->GetSelfSlot(0)->GetObject(), nullptr);
    ASSERT_NE(m_pTrade->GetSelfSlot(1)->GetObject(), nullptr);
    EXPECT_EQ(m_pTrade->FindFreeSelfSlot(), 2);
    ASSERT_EQ(m_pTrade->GetTakenFromBag().size(), 1u);

    // Back to its bag slot with the whole stack; the unrecorded item stays.
    ClearSent();
    // The expected request reads as own container 5, slot 0, to bag container 2, slot 7, with the
    // stack of 4 and send flag 0. The second click sends nothing, since slot 1 has no recorded
    // origin.
    m_pTrade->GetSelfSlot(0)->RaisePlainEvent(kSlotEventRightClick);
    m_pTrade->GetSelfSlot(1)->RaisePlainEvent(kSlotEventRightClick);
    EXPECT_EQ(TradeRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_C2D_ITEMMOVE, 5, 0, 2, 7, 4, 0}}));

    // Removals: the recorded one unlocks its bag slot.
    EXPECT_TRUE(BagSlotLocked(7));
    // The right click was only a request: bag slot 7 stays locked until the server's removal
    // arrives.
    SelfRemove(1);
    SelfRemove(0);
    EXPECT_EQ(m_pTrade->GetSelfSlot(0)->GetObject(), nullptr);
    EXPECT_EQ(m_pTrade->GetSelfSlot(1)->GetObject(), nullptr);
    EXPECT_TRUE(m_pTrade->GetTakenFromBag().empty());
    EXPECT_FALSE(BagSlotLocked(7));

    // An add whose item is not there changes nothing.
    Notify(INLMSG_TRADE_SELF_ADD, [](IMessageWriter& w) {
        w.WriteBits(5, 16);
        w.WriteBits(3, 16);
    });
    EXPECT_EQ(m_pTrade->GetSelfSlot(5)->GetObject(), nullptr);
    EXPECT_TRUE(m_pTrade->GetTakenFromBag().empty());

    for (uint32_t n = 0; n < uint32_t(DlgP2PTrade::kSlotCount); ++n)
        SelfAdd(n, DlgP2PTrade::kNoBagSlot);
    // With every own slot taken the search reports -1, so a caller has to test for it before using
    // the result as an index.
    EXPECT_EQ(m_pTrade->FindFreeSelfSlot(), -1);
}

// A cooldown update starts the sweep of every own item whose cooldown runs,
// over again from the elapsed time the item spec reports.
TEST_F(DlgP2PTradeTest, ACooldownUpdateRestartsTheSweepOfTheOwnItems)
{
    StartTrade();
    m_Items.Put(CItemDAO::kContainerBag, 2, kP2PTradeItem, "T1", 4);
    SelfAdd(0, 2);
    CSlotObject* object = m_pTrade->GetSelfSlot(0)->GetObject();
    ASSERT_NE(object, nullptr);
    CHUDSprite* sweep = object->GetMarkSprite();
    ASSERT_NE(sweep, nullptr);
    // No cooldown is registered yet, so adding the item alone must not start the sweep.
    EXPECT_FALSE(sweep->IsVisible());

    // The pair is the whole length and the time already gone: the sweep plays for 12 seconds and
    // starts 5 seconds in.
    m_Items.m_Cooldowns[kP2PTradeItem] = {12.0f, 5.0f};
    Notify(INLMSG_S2C_ITEMCOOLING_UPDATE);
    EXPECT_TRUE(sweep->IsVisible());
    EXPECT_FLOAT_EQ(sweep->GetPlayTime(), 12.0f);
    EXPECT_FLOAT_EQ(sweep->GetElapsedOffset(), 5.0f);
    // Ended, the sweep is left to finish its own play.
    m_Items.m_Cooldowns.clear();
    Notify(INLMSG_S2C_ITEMCOOLING_UPDATE);
    EXPECT_TRUE(sweep->IsVisible());
    EXPECT_FLOAT_EQ(sweep->GetElapsedOffset(), 5.0f);
}

TEST_F(DlgP2PTradeTest, EveryFinishRollsBackUnlocksTheBagAndClosesWithItsText)
{
    const struct {
        int32_t result;
        const char* key; // null: no text
    } cases[] = {
        {0, nullptr},
        {1, "IDS_DLG_P2PTRADE_FAILED_01"},
        {4, "IDS_DLG_P2PTRADE_FAILED_04"},
        {8, "IDS_DLG_P2PTRADE_FAILED_08"},
        {9, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Each finish closes the window, so every result needs a trade of its own. The locked bag
        // slot and the recorded item give the rollback something to undo.
        StartTrade();
        m_pPackage->LockItem(3);
        SelfAdd(2, 3);
        ClearSent();
        ClearPrompt();
        Finish(c.result);
        EXPECT_FALSE(m_pTrade->IsVisible());
        // The rollback has to go out before the finish request that closing the window sends, and
        // both go out for result 0 as well as for the failures.
        EXPECT_EQ(TradeRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_C2D_TRADE_ROLLBACK, 0},
                                                                     {INLMSG_TRADE_FINISH, 0}}));
        // Results outside the known failures, such as 9 and -1, close the window silently instead
        // of looking up a text that does not exist.
        EXPECT_EQ(PromptLines(), c.key ? std::vector<std::u16string>{Text(c.key)} : std::vector<std::u16string>{});
        EXPECT_FALSE(BagSlotLocked(3));
        EXPECT_TRUE(m_pTrade->GetTakenFromBag().empty());
    }
}

TEST_F(DlgP2PTradeTest, TheSilverOfferIsBoundedByThePlayersSilverAndACancelledBoxSendsNothing)
{
    m_Money.m_Currency.nSilver = 5000;
    StartTrade();
    // With 5000 silver, 99 is offered as typed, while 99999 is cut down to 5000 rather than
    // refused.
    const struct {
        const char* what;
        const char16_t* wen;
        bool confirm;
        std::vector<std::vector<uint32_t>> requests;
    } cases[] = {
        {"within the purse", u"99", true, {{INLMSG_TRADE_OFFERGOLD, 99, 0}}},
        {"more than the purse", u"99999", true, {{INLMSG_TRADE_OFFERGOLD, 5000, 0}}},
        {"cancelled", u"10", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        OfferMoney(c.wen, [&c](DlgMoneyInputBox* box) {
            (c.confirm ? box->GetConfirmButton() : box->GetCancelButton())->Click();
        });
        EXPECT_EQ(TradeRequests(), c.requests);
    }
    // The caption still shows the 5000 of the second case, so the cancelled 10 left the earlier
    // offer standing.
    EXPECT_EQ(m_pTrade->GetMoneyButton()->GetCaption(), FormatMoney(5000, true, 0));

    // Hiding the window while the box is up cancels the box: no offer.
    ClearSent();
    // The finish request belongs to hiding the window; no offer of 30 may stand beside it.
    // OfferMoney also checks that the box is gone afterwards.
    OfferMoney(u"30", [this](DlgMoneyInputBox*) { m_pTrade->Show(false); });
    EXPECT_EQ(TradeRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_TRADE_FINISH, 0}}));
}

TEST_F(DlgP2PTradeTest, TheShellEndsAShownTradeThroughTheTradeWindowsService)
{
    BindTradeWindows();
    ASSERT_NE(GetTradeWindowService(), nullptr);
    // Rule action 119 reaches the window through the bound service. With no trade shown it must
    // stay silent, or the server would be told of the end of a trade that never began.
    ApplyStatusRuleAction(119, 0, 0);
    EXPECT_TRUE(TradeRequests().empty());
    StartTrade();
    ClearSent();
    ApplyStatusRuleAction(119, 0, 0);
    EXPECT_EQ(TradeRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_TRADE_FINISH, 0}}));
    // A login closes the window.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pTrade->IsVisible());
    // The service is global, so it is unbound before the window it leads to is torn down.
    UnbindTradeWindows();
    EXPECT_EQ(GetTradeWindowService(), nullptr);
}
