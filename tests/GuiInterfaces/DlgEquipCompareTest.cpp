// The better-equipment prompt on the world windows' bed: new bag items
// scored against the worn ones of their place, the five icons, the
// oldest pushed out by the sixth, and the inventory's marks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "DlgEquipCompare.h"
#include "DlgPackage.h"
#include "HUDSprite.h"
#include "HUDSlot.h"
#include "ItemDAO.h"
#include "WorldWindowTestSupport.h"

namespace {

// Feeds bag items and notices to the better-equipment prompt and checks which items it announces,
// shows and drops. Two map-backed fakes supply templates and item instances through global
// pointers. A test first fills the maps and then sends a notice that carries just a bag slot and a
// key, so the window has to look the item up itself. Container 1 holds the worn items and
// container 2 the bag. Accepted items become candidates, and those not dismissed fill the icons.
constexpr uint32_t kCompareRing = 9;
// SetUp scores these 10, 50 and 30, so the middle ring beats the weak one and loses to the strong
// one.
constexpr uint32_t kCompareWeakRing = 100, kCompareStrongRing = 101, kCompareMiddleRing = 102;

class CCompareData final : public CDataTemplate {
public:
    // A map does not move its entries on insertion, so template pointers already handed out
    // survive a later Add.
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // The defaults make an item of type 1, which counts as equipment, with race mask 1. That is
    // bit 0, and the ring tests show it accepted for a player of race 1, whose own bit is 1 << 1.
    void Add(uint32_t id, int32_t slot, int32_t fight, uint32_t type = 1, int32_t race = 1)
    {
        ItemTemplate& item = m_Items[id];
        // Wipes whatever an earlier Add left under the same id.
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = type;
        item.iEquipSlot = slot;
        item.iItemFight = fight;
        item.iReqRace = race;
    }
};

class CCompareItems final : public CItemDAO {
public:
    // Keyed by container and slot.
    std::map<std::pair<uint32_t, uint32_t>, ITEM_INSTANCE> m_Items;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Items.find({container, slot});
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Searches one container only; a null key finds nothing.
    const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key) override
    {
        for (auto& [place, item] : m_Items)
            if (place.first == container && key && std::strcmp(item.szGuid, key) == 0)
                return &item;
        return nullptr;
    }
    void Put(uint32_t container, uint32_t slot, uint32_t templateId, const std::string& key)
    {
        // Replaces whatever was in that place, leaving no field of the old item behind.
        ITEM_INSTANCE& item = m_Items[{container, slot}] = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.nStackCount = 1;
        item.byContainer = uint8_t(container);
        item.bySlot = uint8_t(slot);
        // The struct was just zeroed and the last byte is left alone, so a key that is too long is
        // cut but still terminated.
        std::strncpy(item.szGuid, key.c_str(), sizeof(item.szGuid) - 1);
    }
};

class DlgEquipCompareTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgEquipCompare.xml", logintest::ReadSourceFile("DlgEquipCompare.xml"));
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own");
        // Both pointers are set before the window loads, and they point at members of this
        // fixture.
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Items;
        m_Data.Add(kCompareWeakRing, kCompareRing, 10);
        m_Data.Add(kCompareStrongRing, kCompareRing, 50);
        m_Data.Add(kCompareMiddleRing, kCompareRing, 30);
        m_pCompare = LoadWorld<DlgEquipCompare>("DlgEquipCompare.xml");
        ASSERT_NE(m_pCompare, nullptr);
        // With the option off, the window ignores new items.
        m_pCompare->SetEnabled(true);
    }
    void TearDown() override
    {
        // m_Items dies with the fixture, so the global is cleared here.
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }
    // The item must already be in m_Items at that bag slot under that key.
    void NewEquip(uint32_t bagSlot, const std::string& key)
    {
        Notify(INLMSG_PACK_NEW_EQUIP, [&](IMessageWriter& w) {
            w.WriteBits(bagSlot, 32);
            w.WriteString(key.c_str());
        });
    }
    // Keys in the order of arrival, oldest first. Dismissed candidates may still be in the list,
    // so its size is not the number of pending items.
    std::vector<std::string> Pending() const
    {
        std::vector<std::string> keys;
        for (const DlgEquipCompare::Candidate& c : m_pCompare->GetCandidates())
            if (!c.byDismissed)
                keys.push_back(c.strKey);
        return keys;
    }
    // Keys in icon order, which is newest first and so the reverse of Pending.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> keys;
        for (int i = 0; i < DlgEquipCompare::kSlots; ++i)
            if (m_pCompare->GetSlot(i)->IsVisible())
                keys.push_back(m_pCompare->GetSlotKey(i));
        return keys;
    }

    CCompareData m_Data;
    CCompareItems m_Items;
    DlgEquipCompare* m_pCompare = nullptr;
};

TEST_F(DlgEquipCompareTest, MissingSlotFailsTheLoad)
{
    // The broken layout gets its own name, so the good file from SetUp stays as it was.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgEquipCompare.xml", "DlgEquipCompare_Slot3"));
    EXPECT_EQ(LoadWorld<DlgEquipCompare>("Broken.xml"), nullptr);
}

TEST_F(DlgEquipCompareTest, TheWeakerWornRingDecides)
{
    // A new ring is measured against the weaker of the two worn. A 30 beats the 10 in a 10/50 pair
    // but loses to 50/50; a 10 beats an empty place; a 30 against 30/30 is only equal and is not
    // announced.
    struct Case {
        uint32_t worn0, worn1; // template ids, 0 = empty
        uint32_t arriving;
        bool announced;
    } cases[] = {
        {kCompareWeakRing, kCompareStrongRing, kCompareMiddleRing, true},
        {kCompareStrongRing, kCompareStrongRing, kCompareMiddleRing, false},
        {kCompareStrongRing, 0, kCompareWeakRing, true},
        {kCompareMiddleRing, kCompareMiddleRing, kCompareMiddleRing, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // This empties the worn places and the bag but not the window's candidates, which carry
        // over from case to case.
        m_Items.m_Items.clear();
        // Both ring places count, slots 9 and 10 of container 1, although the templates name only
        // 9.
        if (c.worn0)
            m_Items.Put(1, 9, c.worn0, "worn-a");
        if (c.worn1)
            m_Items.Put(1, 10, c.worn1, "worn-b");
        // A fresh key for each case lets the check below tell this arrival from those announced
        // earlier.
        const std::string key = "new-" + std::to_string(++n);
        m_Items.Put(2, 4, c.arriving, key);
        NewEquip(4, key);
        EXPECT_EQ(!Pending().empty() && Pending().back() == key, c.announced) << n;
    }
    EXPECT_TRUE(m_pCompare->IsVisible());
}

TEST_F(DlgEquipCompareTest, OnlyEquipmentTheRaceMayWearIsConsidered)
{
    m_Data.Add(200, 14, 90);           // a partner item's place
    m_Data.Add(201, 3, 90, 2);         // not equipment
    m_Data.Add(202, 3, 90, 1, 1 << 5); // another race (the player's is 1)
    m_Data.Add(203, 3, 90, 1, 1 << 1);
    const uint32_t templates[] = {200, 201, 202, 203};
    // Nothing is worn here, so no item can lose on its score; the three refused ones fall to the
    // rules on place, type and race.
    for (uint32_t i = 0; i < 4; ++i) {
        m_Items.Put(2, i, templates[i], "k" + std::to_string(i));
        NewEquip(i, "k" + std::to_string(i));
    }
    EXPECT_EQ(Pending(), (std::vector<std::string>{"k3"}));
    // With the option off, nothing new is taken.
    m_pCompare->SetEnabled(false);
    // The same template was accepted as k3, so only the switched-off option can refuse it now.
    m_Items.Put(2, 8, 203, "k8");
    NewEquip(8, "k8");
    EXPECT_EQ(Pending(), (std::vector<std::string>{"k3"}));
}

TEST_F(DlgEquipCompareTest, SixthItemDismissesTheOldest)
{
    // All six score the same, and none is worn, so each is accepted; new items are not compared
    // with one another. The sixth exceeds the five icons and ring-0 gives way.
    for (uint32_t i = 0; i < 6; ++i) {
        const std::string key = "ring-" + std::to_string(i);
        m_Items.Put(2, i, kCompareStrongRing, key);
        NewEquip(i, key);
    }
    EXPECT_EQ(Pending(), (std::vector<std::string>{"ring-1", "ring-2", "ring-3", "ring-4", "ring-5"}));
    // Newest first.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ring-5", "ring-4", "ring-3", "ring-2", "ring-1"}));
    // A click dismisses that one and rebuilds.
    m_pCompare->OnSlotClick(0);
    // Icon 0 held the newest, ring-5. The freed icon does not bring back ring-0, which was already
    // dismissed.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ring-4", "ring-3", "ring-2", "ring-1"}));
    // Wearing an announced item removes it.
    Notify(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, [](IMessageWriter& w) {
        // The fields are the item type, key, bag slot, target container, target slot and a bit for
        // an item already held there. The bit is 0, so no type follows it. Container 1 as the
        // target means the ring is now worn.
        w.WriteBits(1, 32);
        w.WriteString("ring-2");
        w.WriteBits(2, 32);
        w.WriteBits(1, 32);
        w.WriteBits(9, 32);
        w.WriteBits(0, 1);
    });
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ring-4", "ring-3", "ring-1"}));
    // Logout empties everything.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pCompare->GetCandidates().empty());
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(m_pCompare->IsVisible());
}

// A click on an icon with either button, where the player sees it, opens
// the inventory and dismisses that item; the icon is never dragged away.
TEST_F(DlgEquipCompareTest, ClickOnAnIconDismissesItsItem)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "right button" : "left button");
        // Clears what the first pass left, since the second uses the same key again.
        Notify(INLMSG_S2C_PLAYER_LOGOUT);
        m_Items.Put(2, 4, kCompareStrongRing, "ring-4");
        NewEquip(4, "ring-4");
        ASSERT_EQ(Shown(), (std::vector<std::string>{"ring-4"}));
        // Copied before the click, which rebuilds the icons; the click goes to the centre of the
        // icon.
        const HUD_RECT at = m_pCompare->GetSlot(0)->GetScreenRect();
        if (right)
            m_pBed->RightClick(at.x + at.width / 2, at.y + at.height / 2);
        else
            m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
        EXPECT_TRUE(Pending().empty());
        EXPECT_TRUE(Shown().empty());
        // A draggable icon could be pulled out of the prompt instead of being clicked.
        EXPECT_FALSE(m_pCompare->GetSlot(0)->IsDragEnabled());
    }
}

// A better item arriving in the bag shows the better-equipment mark on its
// bag slot, the slot's own sprite.
TEST_F(DlgEquipCompareTest, ABetterItemIsMarkedOnItsBagSlot)
{
    // The bag window builds its panels from layouts of their own, so all six files must be in
    // place before it loads.
    for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                               "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml", "DlgPackage_PanelSlot4.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    DlgPackage* bag = LoadWorld<DlgPackage>("DlgPackage.xml");
    ASSERT_NE(bag, nullptr);
    CHUDSprite* mark = bag->FindSlot(4)->GetSprite();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetFile(), "hud\\Sprite\\ICONSpr\\GainEquipIconSpr.spr");
    EXPECT_FALSE(mark->IsVisible());

    // The new ring scores 50 against the worn 10, which makes it better.
    m_Items.Put(1, 9, kCompareWeakRing, "worn-a");
    m_Items.Put(2, 4, kCompareStrongRing, "ring-4");
    NewEquip(4, "ring-4");
    ASSERT_EQ(Shown(), (std::vector<std::string>{"ring-4"}));
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_TRUE(bag->IsGainEquipMarkShown(4));
    // The neighbouring slot must stay unmarked.
    EXPECT_FALSE(bag->FindSlot(5)->GetSprite()->IsVisible());
}

TEST_F(DlgEquipCompareTest, ShortTidyNoticeIsBounded)
{
    m_Items.Put(2, 0, kCompareStrongRing, "ring-a");
    NewEquip(0, "ring-a");
    // A count far beyond what the notice holds reads only what is there.
    Notify(INLMSG_PACK_EQUIP_POS_CHANGE_TIDY, [](IMessageWriter& w) {
        // The notice claims 2147483647 entries but holds one, a key and a slot, so reading has to
        // stop at the first field that is not there.
        w.WriteBits(0x7FFFFFFF, 32);
        w.WriteString("ring-a");
        w.WriteBits(3, 32);
    });
    // The one entry names the pending ring, which stays pending after the move.
    EXPECT_EQ(Pending(), (std::vector<std::string>{"ring-a"}));
}

} // namespace
