// The inventory: its layouts and controls, the page folding, the open-slot
// button, the slot locks, the lock mode's drag rules, the item events and
// the bottom panel's coin choice.
#include <gtest/gtest.h>

#include "CursorMgr.h"
#include "GuiServices.h"
#include "HUDSystem.h"
#include "HUDTips.h"
#include "DlgPackage.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "CurrencyManageSpec.h"
#include "GuiTextFormats.h"
#include "ItemHelpers.h"
#include "ItemTestSupport.h"
#include "PnlPackageBottom.h"
#include "SlotObject.h"

namespace {

const char* const kLayouts[] = {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                                "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml",
                                "DlgPackage_PanelSlot4.xml"};

class CCoins final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Money;
    uint8_t m_Choice[2] = {0, 0};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Money; }
    const uint8_t* GetCoinInfo() override { return m_Choice; }
};

class DlgPackageTest : public itemtest::ItemWindowTest {
protected:
    void SetUp() override
    {
        ItemWindowTest::SetUp();
        for (const char* layout : kLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pCurrencyManageSpec = &m_Coins;
        m_pBag = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pBag, nullptr);
        ASSERT_EQ(g_pDlgPackage, m_pBag);
        ClearSent();
    }
    void TearDown() override
    {
        g_pCurrencyManageSpec = nullptr;
        CCursorMgr::GetInstance()->Unlock();
        CCursorMgr::GetInstance()->SetDefaultCursor();
        ItemWindowTest::TearDown();
    }
    void Uncheck(int32_t page)
    {
        m_pBag->GetPageBox(page)->SetCheck(0);
        m_pBag->LayoutPanels();
    }
    DlgPackage* m_pBag = nullptr;
    CCoins m_Coins;
};

TEST_F(DlgPackageTest, EverySlotShowsItsBagIndex)
{
    for (int32_t index : {0, 29, 30, 59, 60, 79, 80, 99}) {
        SCOPED_TRACE(index);
        CHUDSlot* slot = m_pBag->FindSlot(index);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetWindowData(), 2u);
        EXPECT_EQ(slot->GetTag(), index);
    }
    EXPECT_EQ(m_pBag->FindSlot(100), nullptr);
    EXPECT_EQ(m_pBag->FindSlot(-1), nullptr);
    EXPECT_EQ(m_pBag->FindSlot(60)->GetID(), 50000);
    EXPECT_EQ(m_pBag->GetPanelGap(), 4);
}

TEST_F(DlgPackageTest, AMissingControlFailsTheWindow)
{
    for (const char* control : {"DlgPackage_BtnLock", "DlgPackage_ChkPage3", "DlgPackage_BtnOpenSlot"}) {
        SCOPED_TRACE(control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPackage.xml", control));
        EXPECT_EQ(LoadWorld<DlgPackage>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
    }
    // A slot panel without one of its slots fails the creation.
    m_pBed->WriteFile("HUD/DlgPackage_PanelSlot3.xml",
                      LayoutWithout("DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot3_Slot7"));
    EXPECT_EQ(LoadWorld<DlgPackage>("DlgPackage.xml"), nullptr);
}

TEST_F(DlgPackageTest, FoldingPagesMovesTheLowerPanelsUp)
{
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    PnlPackageSlot* third = m_pBag->GetSlotPanel(2);
    PnlPackageSlot* fourth = m_pBag->GetSlotPanel(3);
    const int32_t fourthTop = fourth->GetRect().y;
    const int32_t bottomTop = m_pBag->GetBottomPanel()->GetRect().y;
    const int32_t shift = third->GetRect().height + m_pBag->GetPanelGap();
    Uncheck(2);
    EXPECT_FALSE(third->IsVisible());
    EXPECT_EQ(fourth->GetRect().y, fourthTop - shift);
    EXPECT_EQ(m_pBag->GetBottomPanel()->GetRect().y, bottomTop - shift);
    EXPECT_EQ(m_pBag->GetRect().height, m_pBag->GetBottomPanel()->GetRect().y +
                                            m_pBag->GetBottomPanel()->GetRect().height);
    // Page 1 cannot be folded: its change checks it again.
    m_pBag->GetPageBox(0)->SetCheck(0);
    m_pBag->GetPageBox(0)->RaisePlainEvent(109);
    EXPECT_EQ(m_pBag->GetPageBox(0)->GetCheck(), 1);
    // A login shows every page again.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(third->IsVisible());
    EXPECT_EQ(fourth->GetRect().y, fourthTop);
}

TEST_F(DlgPackageTest, TheOpenSlotButtonSitsOnTheFirstClosedSlot)
{
    CHUDButton* button = m_pBag->GetOpenSlotButton();
    struct Case {
        int32_t opened;
        int32_t foldedPage; // -1 none
        bool shown;
    } cases[] = {{0, -1, true}, {45, -1, true}, {99, -1, true}, {100, -1, false}, {65, 2, false}, {65, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.opened << " folded " << c.foldedPage);
        Notify(INLMSG_S2C_PLAYER_LOGIN);
        if (c.foldedPage >= 0)
            Uncheck(c.foldedPage);
        m_pBag->SetOpenSlotCount(c.opened);
        EXPECT_EQ(button->IsVisible(), c.shown);
        if (!c.shown)
            continue;
        CHUDSlot* slot = m_pBag->FindSlot(c.opened);
        const HUD_POSITION panel = slot->GetParent()->GetPos();
        EXPECT_EQ(button->GetPos().x, slot->GetPos().x + panel.x);
        EXPECT_EQ(button->GetPos().y, slot->GetPos().y + panel.y);
        EXPECT_TRUE(m_pBag->FindSlot(c.opened - 1 < 0 ? 0 : c.opened - 1)->IsEnable() == (c.opened > 0));
        EXPECT_FALSE(slot->IsEnable());
    }
}

TEST_F(DlgPackageTest, OpeningAllSlotsAsksForEveryClosedIndex)
{
    m_pBag->SetOpenSlotCount(97);
    m_pBag->OpenAllSlots();
    const auto sent = Requests();
    ASSERT_EQ(sent.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(sent[i].words, (std::vector<uint32_t>{6, 473, 2, 97 + i}));
}

TEST_F(DlgPackageTest, LocksHoldSlotsUntilLogout)
{
    m_ItemData.AddItem(100);
    m_ItemData.AddItem(101);
    m_Items.Put(2, 3, 100);
    m_Items.Put(2, 40, 101);
    m_Items.Put(2, 77, 100);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    m_pBag->LockItem(40);
    EXPECT_TRUE(m_pBag->IsItemSlotLocked(40));
    EXPECT_EQ(m_pBag->FindSlot(40)->GetObjectState() & kSlotStateHeld, kSlotStateHeld);
    m_pBag->LockItemsByTemplate(100);
    EXPECT_TRUE(m_pBag->IsItemSlotLocked(3));
    EXPECT_TRUE(m_pBag->IsItemSlotLocked(77));
    EXPECT_FALSE(m_pBag->IsItemSlotLocked(4));
    EXPECT_FALSE(m_pBag->IsItemSlotLocked(150));
    m_pBag->UnlockItemsByTemplate(100);
    EXPECT_FALSE(m_pBag->IsItemSlotLocked(3));
    // The server's lock information: state 2 and no dragging.
    m_Items.m_Locked.insert({2, 77});
    Notify(INLMSG_ITEM_LOCK_INFO_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_TRUE(m_pBag->IsItemSlotLocked(77));
    EXPECT_EQ(m_pBag->FindSlot(77)->GetObjectState() & kSlotStateLocked, kSlotStateLocked);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    for (int32_t index : {3, 40, 77}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(m_pBag->IsItemSlotLocked(index));
        EXPECT_EQ(m_pBag->FindSlot(index)->GetObjectState() & (kSlotStateHeld | kSlotStateLocked), 0);
    }
}

// The server sends the whole bag again when one item in it changes: a slot
// nobody points at makes no tooltip; the pointer coming onto a slot makes
// its item's tooltip; an item that stays keeps the tooltip made for it, a
// changed one drops it; the slot under the pointer makes its new tooltip at
// once.
TEST_F(DlgPackageTest, ARefillMakesTooltipsOnlyWhereThePointerIs)
{
    std::vector<uint32_t> made;
    struct HookReset {
        ~HookReset() { GetGuiServiceHooks().createItemTip = nullptr; }
    } reset;
    GetGuiServiceHooks().createItemTip = [&](const ItemImage* item, int32_t, uint8_t) -> IHUDTips* {
        made.push_back(item->nTemplateId);
        CHUDTips* tips = GetHUDSystem()->AllocTips();
        tips->SetText(u"tip " + std::u16string(1, char16_t(u'0' + item->nTemplateId % 10)));
        return tips;
    };
    const auto tipText = [&](int32_t index) {
        auto* tips = dynamic_cast<CHUDTips*>(m_pBag->FindSlot(index)->GetTips());
        return tips ? tips->GetText() : std::u16string(u"none");
    };
    // Not equipment, which the pointer compares with what is worn.
    m_ItemData.AddItem(100, 2);
    m_ItemData.AddItem(101, 2);
    m_Items.Put(2, 3, 100);
    m_Items.Put(2, 4, 100);
    const auto refill = [&] { Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); }); };
    refill();
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(m_pBag->FindSlot(3)->GetTips(), nullptr);

    m_pBag->Show(true);
    const auto pointAt = [&](int32_t index) {
        const HUD_RECT rect = m_pBag->FindSlot(index)->GetScreenRect();
        m_pBed->MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        ASSERT_TRUE(m_pBag->FindSlot(index)->IsMouseOver());
    };
    pointAt(3);
    EXPECT_EQ(made, (std::vector<uint32_t>{100}));
    EXPECT_EQ(tipText(3), u"tip 0");
    pointAt(4);
    EXPECT_EQ(made, (std::vector<uint32_t>{100, 100}));

    // Slot 3 keeps its item and its tooltip; the item of slot 4, under the
    // pointer, changes and its tooltip is made at once.
    m_Items.Put(2, 4, 101);
    refill();
    EXPECT_EQ(made, (std::vector<uint32_t>{100, 100, 101}));
    EXPECT_EQ(tipText(3), u"tip 0");
    EXPECT_EQ(tipText(4), u"tip 1");
    EXPECT_EQ(m_pBag->FindSlot(4)->GetObject()->GetID(), 101);

    // Slot 3's item changes away from the pointer: the old tooltip goes, and
    // the new one comes with the pointer. (Slot 4, under the pointer, makes
    // its tooltip again with every refill.)
    m_Items.Put(2, 3, 101);
    refill();
    EXPECT_EQ(made, (std::vector<uint32_t>{100, 100, 101, 101}));
    EXPECT_EQ(m_pBag->FindSlot(3)->GetTips(), nullptr);
    pointAt(3);
    EXPECT_EQ(made, (std::vector<uint32_t>{100, 100, 101, 101, 101}));
    EXPECT_EQ(tipText(3), u"tip 1");
}

TEST_F(DlgPackageTest, ItemEventsOfOtherContainersChangeNothing)
{
    m_ItemData.AddItem(100);
    m_Items.Put(2, 5, 100);
    m_Items.Put(4, 5, 100);
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(4, 32);
        w.WriteBits(5, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_EQ(m_pBag->FindSlot(5)->GetObject(), nullptr);
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(5, 32);
        w.WriteBits(1, 1);
    });
    EXPECT_NE(m_pBag->FindSlot(5)->GetObject(), nullptr);
    // The container's size is the opened count.
    m_Items.Resize(2, 60);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    EXPECT_EQ(m_pBag->GetOpenSlotCount(), 60);
    EXPECT_TRUE(m_pBag->FindSlot(59)->IsEnable());
    EXPECT_FALSE(m_pBag->FindSlot(60)->IsEnable());
}

// The server's notices show each bag item's marks on its own slot object:
// the reward mark of a newly gained item and the cooldown sweep, started
// over at every cooldown update and hidden once the cooldown ended.
TEST_F(DlgPackageTest, RewardMarksAndCooldownsShowOnTheSlots)
{
    m_ItemData.AddItem(100);
    m_ItemData.AddItem(200);
    m_Items.Put(2, 0, 100);
    m_Items.Put(2, 1, 200);
    m_Items.Resize(2, 10);
    m_Items.m_Rewards = {200};
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    const auto object = [this](int32_t index) { return m_pBag->FindSlot(index)->GetObject(); };
    ASSERT_NE(object(0), nullptr);
    ASSERT_NE(object(1), nullptr);
    ASSERT_NE(object(1)->GetExtraSprite(), nullptr);
    EXPECT_FALSE(object(0)->GetExtraSprite()->IsVisible());
    EXPECT_TRUE(object(1)->GetExtraSprite()->IsVisible());
    // Taken: the next notice hides it.
    m_Items.m_Rewards.clear();
    Notify(INLMSG_NOTIFY_REWARD_ITEM_SPRITE);
    EXPECT_FALSE(object(1)->GetExtraSprite()->IsVisible());

    m_Items.m_Cooldowns[100] = {6.0f, 2.0f};
    Notify(INLMSG_S2C_ITEMCOOLING_UPDATE);
    CHUDSprite* sweep = object(0)->GetMarkSprite();
    ASSERT_NE(sweep, nullptr);
    EXPECT_TRUE(sweep->IsVisible());
    EXPECT_FLOAT_EQ(sweep->GetPlayTime(), 6.0f);
    EXPECT_FLOAT_EQ(sweep->GetElapsedOffset(), 2.0f);
    EXPECT_FALSE(object(1)->GetMarkSprite()->IsVisible());
    m_Items.m_Cooldowns = {{200, {9.0f, 1.0f}}};
    Notify(INLMSG_S2C_ITEMCOOLING_UPDATE);
    EXPECT_FALSE(sweep->IsVisible());
    EXPECT_TRUE(object(1)->GetMarkSprite()->IsVisible());
    EXPECT_FLOAT_EQ(object(1)->GetMarkSprite()->GetPlayTime(), 9.0f);
}

TEST_F(DlgPackageTest, TheLockCursorAcceptsOnlyItemsOfEquipmentBagAndStorage)
{
    m_ItemData.AddItem(100);
    m_Items.Put(2, 0, 100);
    m_Items.Resize(2, 10);
    Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    CHUDSlot other(nullptr, 1, HUD_RECT(0, 0, 32, 32));
    CHUDButton* lock = m_pBag->GetLockButton();
    // The checks run inside the lock mode's drag loop.
    m_pBed->QueueInput([&] {
        struct Case {
            const char* what;
            CHUDWindow* target;
            uint32_t container;
            bool accepted;
            bool message;
        } cases[] = {
            {"a bag item", m_pBag->FindSlot(0), 2, true, false},
            {"an empty bag slot", m_pBag->FindSlot(1), 2, false, false},
            {"a trade slot", &other, 5, false, true},
            {"nothing", nullptr, 0, true, false},
            {"the button itself", lock, 0, false, false},
            {"another control", m_pBag->GetPageBox(1), 0, false, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            if (c.target == &other) {
                other.SetWindowData(c.container);
                other.SetObject(CreateItemSlotObject(m_Items.GetItem(2, 0), 1));
            }
            ClearSent();
            CSlotDragData payload;
            CHUDDragMessage drag(lock, &payload);
            EXPECT_EQ(drag.CanDrop(c.target), c.accepted ? 1 : 0);
            bool shown = false;
            for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
                shown = shown || m.GetGroup() == 7;
            EXPECT_EQ(shown, c.message);
        }
        // The drop on the bag item asks to switch its lock.
        ClearSent();
        CSlotDragData payload;
        CHUDDragMessage drag(lock, &payload);
        drag.Drop(m_pBag->FindSlot(0));
        const auto sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, 766, 2, 0}));
    });
    m_pBag->RunLockMode();
    // Outside the mode nothing is accepted.
    CSlotDragData outside;
    CHUDDragMessage late(lock, &outside);
    EXPECT_EQ(late.CanDrop(m_pBag->FindSlot(0)), 0);
    other.SetObject(nullptr);
}

TEST_F(DlgPackageTest, TheCoinRadioSendsItsChoiceEvenUnchanged)
{
    PnlPackageBottom* bottom = m_pBag->GetBottomPanel();
    m_Coins.m_Money.nGold = 12345;
    m_Coins.m_Choice[0] = 0;
    m_Coins.m_Choice[1] = 1;
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(bottom->GetRadio(PnlPackageBottom::kGold)->GetCheck(), 1);
    EXPECT_EQ(bottom->GetRadio(PnlPackageBottom::kSilverTicket)->GetCheck(), 1);
    EXPECT_EQ(bottom->GetAmountButton(PnlPackageBottom::kGold)->GetCaption(), FormatMoney(12345, false, 0));
    struct Case {
        int32_t use;
        std::vector<uint32_t> words;
    } cases[] = {{PnlPackageBottom::kGold, {6, 328, 0, 1}},
                 {PnlPackageBottom::kGoldTicket, {6, 328, 1, 1}},
                 {PnlPackageBottom::kSilver, {6, 328, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        ClearSent();
        bottom->GetUseButton(c.use)->Click();
        const auto sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].words, c.words);
    }
    // Tidying: the request, then disabled by a successful answer.
    ClearSent();
    bottom->GetTidyButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 606, 2}));
    Notify(INLMSG_TIDY_ITEM_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(0, 32);
        w.WriteBits(1, 32);
    });
    EXPECT_FALSE(bottom->GetTidyButton()->IsEnable());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(bottom->GetTidyButton()->IsEnable());
}

} // namespace

namespace {

// The inventory made anew, as the frames of a box raised by a drop inside a
// drag loop may make it.
DlgPackage* MakeBagAnew(DlgPackage* bag)
{
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(bag, true);
    DlgPackage* anew = LoadUi<DlgPackage>("DlgPackage.xml", GetWindowManager()->FindScreen(kScreenWorld));
    if (anew)
        anew->Show(true);
    return anew;
}

} // namespace

// The inventory's drag loops (the lock mode, the split mode, an item dragged
// from its slot) end in a window made anew meanwhile: the loop touches
// nothing of the window that went, and the new one is in no mode.
TEST_F(DlgPackageTest, ADragLoopWhoseWindowWentTouchesNothingOfIt)
{
    enum class Loop { Lock, Split, SlotDrag };
    for (Loop loop : {Loop::Lock, Loop::Split, Loop::SlotDrag}) {
        SCOPED_TRACE(int(loop));
        m_ItemData.AddItem(100);
        m_Items.Put(2, 0, 100, 5, "K0");
        m_Items.Resize(2, 10);
        m_pBag->SetOpenSlotCount(DlgPackage::kSlotCount);
        m_pBag->Show(true);
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
        ASSERT_NE(m_pBag->FindSlot(0)->GetObject(), nullptr);
        bool inLoop = false;
        DlgPackage* anew = nullptr;
        m_pBed->QueueInput([&] {
            inLoop = (GetWindowManager()->IsInDragLoop() != 0);
            anew = MakeBagAnew(m_pBag);
        });
        if (loop == Loop::Lock) {
            m_pBag->GetLockButton()->Click();
        } else if (loop == Loop::Split) {
            m_pBag->GetBottomPanel()->GetSplitButton()->Click();
        } else {
            const HUD_RECT rect = m_pBag->FindSlot(0)->GetScreenRect();
            m_pBed->LeftDown(rect.x + rect.width / 2, rect.y + rect.height / 2);
        }
        EXPECT_TRUE(inLoop);
        ASSERT_NE(anew, nullptr);
        m_pBag = anew;
        EXPECT_EQ(g_pDlgPackage, anew);
        EXPECT_FALSE((GetWindowManager()->IsInDragLoop() != 0));
        // The new window is in no mode: its lock cursor accepts nothing.
        CSlotDragData payload;
        CHUDDragMessage drag(anew->GetLockButton(), &payload);
        EXPECT_EQ(drag.CanDrop(anew->FindSlot(0)), 0);
        EXPECT_EQ(anew->GetBottomPanel()->GetPickedSlot(), nullptr);
    }
}
