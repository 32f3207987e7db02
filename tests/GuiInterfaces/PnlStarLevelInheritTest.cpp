// The star-level inheritance tab on its layout: the main and sub item
// checks with their messages, the level band of the sub item, placing and
// emptying the items with their bag locks, the material and fee, and the
// countdown that sends the request or is called off, with the mall's buy
// permission held meanwhile.
#include "WorldWindowTestSupport.h"
#include "DlgItemAlterationTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "GuiTextFormats.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDWindowManager.h"
#include "ItemDAO.h"
#include "KyvTime.h"
#include "MallBuyGui.h"
#include "PnlStarLevelInherit.h"
#include "SlotObject.h"
#include "TKyvMessageBox.h"

namespace inherittest {

using worldtest::Request;
using worldtest::WorldWindowTest;

// Runs the tab that passes the star level of a sub item to a main item, with fakes for the item
// data, the bag and the purse that SetUp installs in global pointers before it loads the windows.
// A test fills m_Bag, hands items to the panel at index 0 (main) or 1 (sub) and checks labels,
// slots, bag locks and messages. Submitting goes through a confirmation box into a countdown that
// Tick drives; the request is then recorded, and Notify plays the answer. From the confirmation
// until that answer or an early end the mall refuses purchases.
constexpr uint32_t kSword45 = 100; // level 45, position 3
constexpr uint32_t kSword40 = 101;
constexpr uint32_t kSword48 = 102;
constexpr uint32_t kHelm48 = 103; // position 4
constexpr uint32_t kSword55 = 104;
constexpr uint32_t kRing = 105;    // not equipment
constexpr uint32_t kPlain45 = 106; // no star levels
// Within the 41-50 band of a level 45 main item, but below the 45 that the record sets through
// iReuseA.
constexpr uint32_t kSword42 = 107;
constexpr uint32_t kStone = 300;
constexpr uint32_t kStars5 = 505;
constexpr uint32_t kStars7 = 507;
constexpr uint32_t kStars8 = 508;

// Item data kept in maps and filled by the fixture. An id that was not added gives null, except
// for messages, which are made on request.
class CInheritData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, EquipAttrTemplate> m_Attrs;
    std::vector<ItemAlterationTemplate> m_Records;
    std::map<uint32_t, Error> m_Errors;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        auto it = m_Attrs.find(id);
        return it == m_Attrs.end() ? nullptr : &it->second;
    }
    const ItemAlterationTemplate* FindItemAlteration(int32_t type, int32_t level) const override
    {
        // The first fitting record wins, and a maximum of -1 leaves the range open upwards.
        for (const ItemAlterationTemplate& r : m_Records)
            if (r.uType == type && r.iMinLevel <= level && (r.iMaxLevel == -1 || level <= r.iMaxLevel))
                return &r;
        return nullptr;
    }
    const ItemAlterationTemplate* FindItemAlterationByProp(int32_t type, int32_t level, int32_t prop) const override
    {
        // The star attribute has to match exactly as well. At level 45 kStars7 finds the first
        // record of SetUp, while kStars8 finds none, because its record covers 51 to 60.
        for (const ItemAlterationTemplate& r : m_Records)
            if (r.uType == type && r.iMinLevel <= level && (r.iMaxLevel == -1 || level <= r.iMaxLevel) &&
                r.iPrePropId == prop)
                return &r;
        return nullptr;
    }
    // Every message reads "M<id>" and its numbers.
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // The entry is created on the first request, hence the const_cast in a const method.
        // Keeping it in the map keeps the returned pointer valid, as a map does not move its
        // entries.
        Error& e = const_cast<CInheritData*>(this)->m_Errors[id];
        e.iID = id;
        // The placeholders must agree with the numbers the panel passes: 18074 takes the two ends
        // of a level range, 18072 and 18075 one number. With 41 and 50 the text becomes "M18074 41
        // 50".
        const char* numbers = id == 18074 ? " %d %d" : id == 18072 || id == 18075 ? " %d" : "";
        std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u%s", id, numbers);
        return &e;
    }
    // The defaults make an item that passes the first two checks; kRing fails on its type 2 and
    // kPlain45 on its strengthen id 0.
    void AddEquip(uint32_t id, int32_t level, int32_t slot, uint32_t type = 1, uint32_t strengthen = 1)
    {
        ItemTemplate item{};
        item.nTemplateId = id;
        item.nItemType = type;
        item.nStrengthenID = strengthen;
        item.iReqMinLevel = level;
        item.iEquipSlot = slot;
        m_Items[id] = item;
    }
    void AddStars(uint32_t id, int32_t stars)
    {
        EquipAttrTemplate attr{};
        attr.nAttrId = id;
        attr.iAttrLevel = stars;
        m_Attrs[id] = attr;
    }
};

class CInheritBag final : public CItemDAO {
public:
    // 20 slots, and a template id of 0 means an empty one. The vector is not resized afterwards,
    // so pointers and references to its items stay valid.
    std::vector<ITEM_INSTANCE> m_Bag = std::vector<ITEM_INSTANCE>(20);
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        return container == kContainerBag && slot < m_Bag.size() && m_Bag[slot].nTemplateId ? &m_Bag[slot] : nullptr;
    }
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // A reference has to be returned for other containers too, so they share one empty list
        // that outlives the call.
        static const std::vector<ITEM_INSTANCE> none;
        return container == kContainerBag ? m_Bag : none;
    }
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        uint32_t count = 0;
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (item.nTemplateId == templateId)
                count += item.nStackCount;
        return count;
    }
    ITEM_INSTANCE& Put(uint32_t slot, uint32_t templateId, uint32_t stars = 0, uint32_t count = 1)
    {
        ITEM_INSTANCE& item = m_Bag[slot];
        item = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.nStarAttrId = stars;
        item.nStackCount = count;
        item.byContainer = uint8_t(kContainerBag);
        item.bySlot = uint8_t(slot);
        // Made of the slot and the id only, so the same item put into the same slot again has the
        // same key and passes for the same piece.
        std::snprintf(item.szGuid, sizeof(item.szGuid), "key-%u-%u", slot, templateId);
        return item;
    }
};

class PnlStarLevelInheritTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgItemAlteration_PanelStarLevelInherit.xml",
                          logintest::ReadSourceFile("DlgItemAlteration_PanelStarLevelInherit.xml"));
        m_Data.AddEquip(kSword45, 45, 3);
        m_Data.AddEquip(kSword40, 40, 3);
        m_Data.AddEquip(kSword48, 48, 3);
        m_Data.AddEquip(kHelm48, 48, 4);
        m_Data.AddEquip(kSword55, 55, 3);
        m_Data.AddEquip(kRing, 45, 3, 2);
        m_Data.AddEquip(kPlain45, 45, 3, 1, 0);
        m_Data.AddEquip(kSword42, 42, 3);
        m_Data.AddEquip(kStone, 1, 0, 9);
        m_Data.AddStars(kStars5, 5);
        m_Data.AddStars(kStars7, 7);
        m_Data.AddStars(kStars8, 8);
        // For a main item of level 41 to 50 and a sub item with kStars7: 2 stones and a fee of
        // 500. iReuseA and iReuseB narrow the sub item's levels to 45-50, inside the 41-50 of the
        // general band.
        ItemAlterationTemplate record{};
        record.uType = 4;
        record.iMinLevel = 41;
        record.iMaxLevel = 50;
        record.iPrePropId = int32_t(kStars7);
        record.nMaterialA = kStone;
        record.nMaterialACount = 2;
        record.nCost = 500;
        record.iCoinType = 3;
        record.iReuseA = 45;
        record.iReuseB = 50;
        m_Data.m_Records.push_back(record);
        ItemAlterationTemplate other = record;
        other.iPrePropId = int32_t(kStars8); // no sub item has no record
        other.iMinLevel = 51;
        other.iMaxLevel = 60;
        m_Data.m_Records.push_back(other);
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Bag;
        m_Purse.m_Currency.nSilver = 1000;
        g_pCurrencyManageSpec = &m_Purse;
        for (const char* layout : alterationtest::kPackageLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pPackage = LoadWorld<DlgPackage>("DlgPackage.xml");
        ASSERT_NE(m_pPackage, nullptr);
        m_pMall = new MallBuyGui();
        CHUDScreen* screen = GetWindowManager()->FindScreen(kScreenWorld);
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 400));
        ASSERT_TRUE(screen->AddWindow(m_pHost));
        m_pPanel = LoadPanelUi<PnlStarLevelInherit>("DlgItemAlteration_PanelStarLevelInherit.xml", m_pHost);
        ASSERT_NE(m_pPanel, nullptr);
        m_pHost->Show(true);
        m_pPanel->Show(true);
        ClearSent();
    }
    void TearDown() override
    {
        delete m_pMall;
        // These globals point to members of the fixture and must not outlive them.
        g_pItemDAO = nullptr;
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // The bag slots the bag window holds locked, in index order.
    std::vector<int32_t> LockedSlots() const
    {
        std::vector<int32_t> locked;
        for (int32_t i = 0; i < DlgPackage::kSlotCount; ++i)
            if (m_pPackage->IsItemSlotLocked(i))
                locked.push_back(i);
        return locked;
    }
    // The system messages shown since the last call, as "M<id> <n> <n>".
    std::vector<std::string> Messages()
    {
        std::vector<std::string> shown;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            const std::string bytes(m.m_Data.begin(), m.m_Data.end());
            // The text is looked for from byte 20 on, so an M byte in the fields before it is not
            // taken for its start. This relies on the fake messages beginning with M.
            const size_t at = bytes.find('M', 20);
            if (at != std::string::npos)
                shown.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        }
        // Clears the other recorded messages too, so a call reports only what came after the one
        // before.
        m_pBed->Engine().ClearRecordedMessages();
        return shown;
    }
    CHUDLabel* Label(const char* suffix) const
    {
        return dynamic_cast<CHUDLabel*>(
            m_pPanel->FindChildByName((std::string("DlgItemAlteration_PanelStarLevelInherit_") + suffix).c_str()));
    }
    CHUDSlot* Slot(const char* suffix) const
    {
        return dynamic_cast<CHUDSlot*>(
            m_pPanel->FindChildByName((std::string("DlgItemAlteration_PanelStarLevelInherit_") + suffix).c_str()));
    }
    // Main sword 45 in slot 0, sub sword 48 with 7 stars in slot 1, two
    // stones in slot 2.
    void PutPair()
    {
        // The main item goes first, as a sub item is refused without one.
        m_pPanel->PutItem(0, m_Bag.Put(0, kSword45));
        m_pPanel->PutItem(1, m_Bag.Put(1, kSword48, kStars7));
        m_Bag.Put(2, kStone, 0, 2);
        // Placed a second time because the stones came into the bag after the first placing; this
        // makes the panel work out the material again with them there.
        m_pPanel->PutItem(1, m_Bag.m_Bag[1]);
    }
    // Presses the submit button and answers the box it opens.
    void Submit(int32_t button)
    {
        m_pPanel->GetSubmitButton()->Click();
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        auto* box = dynamic_cast<TKyvMessageBox*>(screen->FindTopWindowIf(
            [](CHUDWindow* window, void*) {
                // Only a visible box counts, so one that was closed earlier is not answered again.
                return dynamic_cast<TKyvMessageBox*>(window) != nullptr && window->IsVisible();
            },
            nullptr, true));
        // No box means that the panel refused the submit; m_Asked then stays as it was.
        if (!box)
            return;
        m_Asked.push_back(box->GetLabel()->GetCaption());
        box->PressButton(button);
    }
    void Confirm() { Submit(kKyvBoxOK); }
    std::vector<std::u16string> m_Asked;
    void Tick(uint32_t milliseconds)
    {
        // Moves the clock in one step and updates the timers once, so a countdown ends in the call
        // that takes it past its time.
        m_pBed->AdvanceClock(milliseconds);
        CTimerList::GetInstance()->Update();
    }

    CInheritData m_Data;
    CInheritBag m_Bag;
    CCurrencyManageSpec m_Purse;
    MallBuyGui* m_pMall = nullptr;
    DlgPackage* m_pPackage = nullptr;
    CHUDDialog* m_pHost = nullptr;
    PnlStarLevelInherit* m_pPanel = nullptr;
};

TEST(StarLevelInheritBand, SubLevelsFollowTheMainLevel)
{
    const struct {
        // Levels go in tens: 41 to 50, 51 to 60 and so on. The sub band runs from the start of the
        // ten below the main item's to the end of its own, so 65 gives 51-70. Main level 45 would
        // start at 31 and is kept at 41.
        int32_t main, lower, upper;
    } cases[] = {{41, 41, 50}, {45, 41, 50}, {50, 41, 50}, {51, 41, 60}, {55, 41, 60},
                 {61, 51, 70}, {65, 51, 70}, {100, 81, 100}};
    for (const auto& c : cases) {
        int32_t lower = 0;
        int32_t upper = 0;
        PnlStarLevelInherit::GetSubBand(c.main, lower, upper);
        EXPECT_EQ(lower, c.lower) << c.main;
        EXPECT_EQ(upper, c.upper) << c.main;
    }
}

TEST_F(PnlStarLevelInheritTest, MainItemChecks)
{
    const struct {
        uint32_t item;
        bool accepted;
        const char* message;
    } cases[] = {
        {kRing, false, "M18070"},
        {kPlain45, false, "M18071"},
        {kSword40, false, "M18072 41"},
        {kSword45, true, nullptr},
    };
    // CanPutItem only checks and places nothing, so each case starts with the same empty panel.
    for (const auto& c : cases) {
        const ITEM_INSTANCE& item = m_Bag.Put(0, c.item);
        EXPECT_EQ(m_pPanel->CanPutItem(0, item), c.accepted) << c.item;
        const std::vector<std::string> shown = Messages();
        if (c.message)
            EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.item;
        else
            EXPECT_TRUE(shown.empty()) << c.item;
    }
    // Index 2 accepts nothing, silently.
    EXPECT_FALSE(m_pPanel->CanPutItem(2, m_Bag.Put(0, kSword45)));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PnlStarLevelInheritTest, SubItemChecks)
{
    // Without a main item a sub item is refused silently.
    EXPECT_FALSE(m_pPanel->CanPutItem(1, m_Bag.Put(1, kSword48, kStars7)));
    EXPECT_TRUE(Messages().empty());

    m_pPanel->PutItem(0, m_Bag.Put(0, kSword45));
    ASSERT_TRUE(m_pPanel->HasMainItem());
    // The range is the band for main level 45, and 6 is the lowest star level, the number the
    // M18075 message names.
    EXPECT_EQ(Label("LblSubHint")->GetCaption(), u" of level 41-50, 6 stars or more");
    const struct {
        uint32_t item;
        // The attribute id, not the number of stars. 999 has no template and is refused like too
        // few stars; kStars8 passes the minimum of 6 but has no record for main level 45; kSword42
        // fits the band 41-50 and fails on the record's 45-50.
        uint32_t stars;
        bool accepted;
        const char* message;
    } cases[] = {
        {kRing, kStars7, false, "M18070"},
        // Another position is refused before its level is looked at.
        {kHelm48, kStars5, false, "M18073"},
        {kSword55, kStars7, false, "M18074 41 50"},
        {kSword48, kStars5, false, "M18075 6"},
        {kSword48, 999, false, "M18075 6"},
        {kSword48, kStars8, false, "M18078"},
        {kSword42, kStars7, false, "M18074 45 50"},
        {kSword48, kStars7, true, nullptr},
    };
    for (const auto& c : cases) {
        const ITEM_INSTANCE& item = m_Bag.Put(1, c.item, c.stars);
        EXPECT_EQ(m_pPanel->CanPutItem(1, item), c.accepted) << c.item << " " << c.stars;
        const std::vector<std::string> shown = Messages();
        if (c.message)
            EXPECT_EQ(shown, std::vector<std::string>{c.message}) << c.item << " " << c.stars;
        else
            EXPECT_TRUE(shown.empty());
    }
}

TEST_F(PnlStarLevelInheritTest, PlacingLocksAndEmptyingUnlocks)
{
    PutPair();
    // The main item's bag slot and the sub item's are held.
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(Label("LblNumber")->GetCaption(), u"Material needed: 2");
    EXPECT_EQ(Label("LblPay")->GetCaption(), u"Fee: " + FormatMoney(500, false, 3));
    ASSERT_NE(Slot("SlotTool")->GetObject(), nullptr);
    EXPECT_EQ(Slot("SlotTool")->GetObject()->GetState() & kSlotStateNoUse, 0);
    EXPECT_TRUE(m_pPanel->GetSubmitButton()->IsEnable());
    EXPECT_EQ(Slot("SlotMain")->GetWindowData(), 49u);
    // The tag holds the bag slot the item came from.
    EXPECT_EQ(Slot("SlotSub")->GetTag(), 1);

    // One stone short: the material shows the lacking look.
    m_Bag.m_Bag[2].nStackCount = 1;
    // The count was changed behind the panel's back; the update for bag slot 2 makes it count the
    // stones again.
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(2, 32);
        w.WriteBits(2, 32);
    });
    EXPECT_NE(Slot("SlotTool")->GetObject()->GetState() & kSlotStateNoUse, 0);
    // The shortage is reported on the press, with 1 stone of the 2 needed, and the placed items
    // keep their locks.
    m_pPanel->GetSubmitButton()->Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"M18076"});

    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{0, 1}));
    // Takes out the sub item alone: bag slot 1 is released, slot 0 stays locked for the main item.
    m_pPanel->EmptySub();
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{0}));
    EXPECT_EQ(Label("LblNumber")->GetCaption(), u"Material needed: 0");
    EXPECT_FALSE(m_pPanel->GetSubmitButton()->IsEnable());
    m_pPanel->EmptyPanel();
    EXPECT_EQ(LockedSlots(), std::vector<int32_t>{});
    EXPECT_FALSE(m_pPanel->HasMainItem());
    EXPECT_FALSE(Slot("SlotSub")->IsEnable());
    EXPECT_EQ(Label("LblSubHint")->GetCaption(), u"");
}

TEST_F(PnlStarLevelInheritTest, NotEnoughMoneyAsksNothing)
{
    m_Purse.m_Currency.nSilver = 499;
    PutPair();
    m_pPanel->GetSubmitButton()->Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"M18077"});
    EXPECT_TRUE(m_Asked.empty());
}

TEST_F(PnlStarLevelInheritTest, CountdownSendsTheRequestAndHoldsTheMall)
{
    PutPair();
    Confirm();
    EXPECT_EQ(m_Asked, std::vector<std::u16string>{u"Pass the sub equipment's star level to the main equipment?"});
    EXPECT_TRUE(m_pPanel->IsCountingDown());
    EXPECT_FALSE(m_pMall->IsPurchaseAllowed());
    EXPECT_EQ(m_pPanel->GetSubmitButton()->GetCaption(), u"Cancel");
    // Items stay put during the countdown.
    EXPECT_FALSE(m_pPanel->CanPutItem(0, m_Bag.m_Bag[0]));
    Tick(750);
    // A frame of 0 ms redraws the bar without moving the clock. 750 of 1500 ms make 50 percent.
    m_pBed->Frame(0);
    EXPECT_EQ(m_pPanel->GetBar()->GetProgress(), 50);
    EXPECT_TRUE(Requests().empty());
    Tick(751);
    EXPECT_FALSE(m_pPanel->IsCountingDown());
    ASSERT_EQ(Requests().size(), 1u);
    // The last two words are the bag slots of the main item, 0, and the sub item, 1.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_STAR_LEVEL_INHERIT, 0, 1}));
    EXPECT_EQ(m_pPanel->GetBar()->GetProgress(), 100);
    EXPECT_FALSE(m_pPanel->GetSubmitButton()->IsEnable());
    EXPECT_EQ(m_pPanel->GetSubmitButton()->GetCaption(), u"Inherit");
    // Still blocked until the answer; another kind of answer changes nothing.
    EXPECT_FALSE(m_pMall->IsPurchaseAllowed());
    // The first word is the kind of alteration and must be 5 here; 3 is ignored although its
    // result is 1.
    Notify(INLMSG_ITEM_ALTERATION_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(3, 32);
        w.WriteBits(1, 32);
    });
    EXPECT_FALSE(m_pMall->IsPurchaseAllowed());
    // A failure, result 0, frees the mall and the button but leaves the items placed; result 1
    // below empties the panel.
    Notify(INLMSG_ITEM_ALTERATION_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(5, 32);
        w.WriteBits(0, 32);
    });
    EXPECT_TRUE(m_pMall->IsPurchaseAllowed());
    EXPECT_TRUE(m_pPanel->GetSubmitButton()->IsEnable());
    EXPECT_TRUE(m_pPanel->HasMainItem());
    Notify(INLMSG_ITEM_ALTERATION_RESPONSE, [](IMessageWriter& w) {
        w.WriteBits(5, 32);
        w.WriteBits(1, 32);
    });
    EXPECT_FALSE(m_pPanel->HasMainItem());
}

TEST_F(PnlStarLevelInheritTest, PressingAgainCallsOff)
{
    PutPair();
    Confirm();
    // 1000 of the 1500 ms have passed when the press comes; the second 1000 would have finished
    // the countdown had it gone on.
    Tick(1000);
    m_pPanel->GetSubmitButton()->Click();
    EXPECT_FALSE(m_pPanel->IsCountingDown());
    EXPECT_EQ(m_pPanel->GetBar()->GetProgress(), 0);
    EXPECT_EQ(m_pPanel->GetSubmitButton()->GetCaption(), u"Inherit");
    EXPECT_TRUE(m_pMall->IsPurchaseAllowed());
    Tick(1000);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PnlStarLevelInheritTest, ItemGoneDuringTheCountdownSendsNothing)
{
    PutPair();
    Confirm();
    // The sub item left its slot and another item came in.
    m_Bag.Put(1, kSword48, kStars7);
    // Same slot, item and stars, so the changed key alone shows that this is another piece. By the
    // end of the countdown the panel has noticed it, sends nothing and empties itself.
    std::snprintf(m_Bag.m_Bag[1].szGuid, sizeof(m_Bag.m_Bag[1].szGuid), "another");
    Tick(1501);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_pMall->IsPurchaseAllowed());
    EXPECT_FALSE(m_pPanel->HasMainItem());
}

TEST_F(PnlStarLevelInheritTest, CancelledBoxAndLogout)
{
    PutPair();
    // Cancelling leaves the items placed, so Confirm can submit them again without a new PutPair.
    Submit(kKyvBoxCancel);
    ASSERT_EQ(m_Asked.size(), 1u);
    EXPECT_FALSE(m_pPanel->IsCountingDown());
    Confirm();
    ASSERT_TRUE(m_pPanel->IsCountingDown());
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pPanel->IsCountingDown());
    EXPECT_FALSE(m_pPanel->HasMainItem());
    EXPECT_TRUE(m_pMall->IsPurchaseAllowed());
    // Past the 1500 ms, to show that the logout stopped the timer and not just the display.
    Tick(2000);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(PnlStarLevelInheritTest, MissingControlLogsItsMember)
{
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgItemAlteration_PanelStarLevelInherit_SlotTool", "m_ui.m_pSlotMaterial"},
        {"DlgItemAlteration_PanelStarLevelInherit_LblPay", "m_ui.m_pLblRequireMoney"},
        {"DlgItemAlteration_PanelStarLevelInherit_Btn", "m_ui.m_pBtnSubmit"},
    };
    for (const auto& c : cases) {
        // Replaces the layout SetUp wrote; the panel loaded there is not affected, only the load
        // below.
        m_pBed->WriteFile("HUD/DlgItemAlteration_PanelStarLevelInherit.xml",
                          LayoutWithout("DlgItemAlteration_PanelStarLevelInherit.xml", c.control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadPanelUi<PnlStarLevelInherit>("DlgItemAlteration_PanelStarLevelInherit.xml", m_pHost), nullptr);
        const std::vector<std::string> lines = m_pBed->Engine().GetConsoleLines();
        ASSERT_FALSE(lines.empty()) << c.control;
        // rfind with position 0 can match at the very start alone, so this tests the prefix and
        // leaves the rest of the line open.
        EXPECT_EQ(lines.front().rfind(std::string("Load Control Failed ") + c.member + ", File ", 0), 0u)
            << lines.front();
    }
}

} // namespace inherittest
