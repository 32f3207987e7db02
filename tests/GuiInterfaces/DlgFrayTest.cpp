// The equipment wear figure on its layout: the wear thresholds, the parts
// that share an equipment place, the refresh on equipment updates only and
// the wear notice's messages, with a hostile count.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>

#include <DataRecords.h>

#include "DlgFray.h"
#include "HUDPicture.h"
#include "ItemDAO.h"
#include "TipHooks.h"

namespace {

using worldtest::WorldWindowTest;

// Tests the equipment wear dialog on its layout, backed by two in-memory maps: worn items by slot
// and item templates by id. The fixture points the global item and template pointers at these maps
// before the dialog loads. A test then edits a map, sends the message a server would send, and
// reads back part styles, visibility, tooltips or the number of prompts. Part styles are read
// after a message, because editing a map tells the dialog nothing by itself.
class CEquipment final : public CItemDAO {
public:
    std::map<uint32_t, ITEM_INSTANCE> m_Slots;
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Slots.find(slot);
        return container == kContainerEquip && it != m_Slots.end() ? &it->second : nullptr;
    }
    const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key) override
    {
        if (container != kContainerEquip)
            return nullptr;
        // The compare is bounded by the size of the key field, and the first match in slot order
        // wins. Items equipped without a key match an empty key.
        for (auto& [slot, item] : m_Slots)
            if (std::strncmp(item.szGuid, key, sizeof(item.szGuid)) == 0)
                return &item;
        return nullptr;
    }
};

class CWearData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    // An unknown id gives null, which the wear test uses with template 99.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
};

class DlgFrayTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, so the pointer saved next is the one it left behind and
        // TearDown can put that back.
        WorldWindowTest::SetUp();
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Equipment;
        ItemTemplate plate{};
        // Full durability is 1000, so 300 is exactly 30 percent and 100 is exactly 10 percent.
        plate.iFray = 1000;
        std::strcpy(plate.szName, "Plate");
        m_Data.m_Items[10] = plate;
        ItemTemplate charm{};
        m_Data.m_Items[11] = charm; // no durability
        m_pFray = LoadWorld<DlgFray>("Dlg_Equipment_Life.xml");
        ASSERT_NE(m_pFray, nullptr);
    }
    void TearDown() override
    {
        // The globals are detached before the fixture's members are destroyed, so neither is left
        // pointing at a dead object.
        g_pItemDAO = nullptr;
        g_pDataTemplate = m_pSavedData;
        WorldWindowTest::TearDown();
    }
    // Replaces whatever the slot held. The returned reference points into a map node, so it stays
    // valid while other slots are filled and until this slot is erased.
    ITEM_INSTANCE& Equip(uint32_t slot, uint32_t templateId, float durability, const char* key = "")
    {
        ITEM_INSTANCE& item = m_Equipment.m_Slots[slot];
        item = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.fWear = durability;
        // The item was zeroed above, so copying at most one byte less than the field keeps the key
        // terminated.
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        return item;
    }
    void ContainerUpdate(uint32_t container)
    {
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [container](IMessageWriter& w) { w.WriteBits(container, 32); });
    }
    CEquipment m_Equipment;
    CWearData m_Data;
    CDataTemplate* m_pSavedData = nullptr;
    DlgFray* m_pFray = nullptr;
};

TEST_F(DlgFrayTest, EveryPartIsBound)
{
    for (const char* control : {"Dlg_Equipment_Life_PicHead", "Dlg_Equipment_Life_PicWeapon"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("Dlg_Equipment_Life.xml", control));
        // Earlier console lines are dropped so that the match below can only come from this load.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFray>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgFray, Line "));
    }
}

TEST_F(DlgFrayTest, WearTurnsAPartWornAtThirtyAndBrokenAtTenPercent)
{
    // With 1000 as full durability, 301 is still whole, 300 is worn and 100 is broken. Template 11
    // has no durability and 99 has no template, so both count as whole even at 0.
    const struct {
        uint32_t templateId;
        float durability;
        int32_t state;
        int32_t headStyle;
    } cases[] = {{10, 300.0f, 1, 1000108}, {10, 100.0f, 2, 1000116}, {10, 301.0f, 0, 10006},
                 {10, 0.0f, 2, 1000116},   {11, 0.0f, 0, 10006},      {99, 0.0f, 0, 10006}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templateId << " at " << c.durability);
        const ITEM_INSTANCE& head = Equip(1, c.templateId, c.durability);
        EXPECT_EQ(DlgFray::WearState(&head), c.state);
        ContainerUpdate(CItemDAO::kContainerEquip);
        EXPECT_EQ(m_pFray->GetPartStyle(0), c.headStyle);
        // Only one item is equipped, so the figure shows exactly when that item is worn or broken.
        EXPECT_EQ(m_pFray->IsVisible(), c.state != 0);
    }
    EXPECT_EQ(DlgFray::WearState(nullptr), 0);
}

TEST_F(DlgFrayTest, GlovesTurnBothHandsAndOnlyEquipmentUpdatesRefresh)
{
    // 50 of 1000 is 5 percent, so the gloves are broken before any message goes out. The bag
    // update must still leave the part unchanged.
    Equip(5, 10, 50.0f);
    ContainerUpdate(CItemDAO::kContainerBag);
    EXPECT_EQ(m_pFray->GetPartStyle(3), 10006);
    Notify(INLMSG_ITEM_INSTANCE_UPDATE, [](IMessageWriter& w) {
        w.WriteBits(CItemDAO::kContainerEquip, 32);
        w.WriteBits(5, 32);
    });
    EXPECT_EQ(m_pFray->GetPartStyle(3), 1000113);
    EXPECT_EQ(m_pFray->GetPartStyle(4), 1000139);
    for (int part : {0, 1, 2, 5, 6, 7, 8})
        EXPECT_EQ(m_pFray->GetPartStyle(part), 10006) << part;
    // The broken gloves are still in the map, so the plain styles after logout come from a reset
    // and not from reading the items again.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pFray->GetPartStyle(3), 10006);
    EXPECT_EQ(m_pFray->GetPartStyle(4), 10006);
}

// The pointer on a part of the figure shows the tooltip of the item worn
// there; a part with nothing worn shows none.
TEST_F(DlgFrayTest, ThePointerOnAPartShowsTheWornItemsTooltip)
{
    BindTipHooks();
    // The hooks are global. A destructor unbinds them even when an ASSERT leaves the test early.
    struct Unbind {
        ~Unbind() { UnbindTipHooks(); }
    } unbind;
    Equip(1, 10, 50.0f);
    ContainerUpdate(CItemDAO::kContainerEquip);
    ASSERT_TRUE(m_pFray->IsVisible());
    const auto hover = [this](int part) {
        CHUDWindow* picture = m_pFray->GetPart(part);
        const HUD_RECT at = picture->GetScreenRect();
        m_pBed->MouseMove(at.x + at.width / 2, at.y + at.height / 2);
        return picture;
    };
    CHUDWindow* head = hover(0);
    EXPECT_NE(head->GetTips(), nullptr);
    CHUDWindow* weapon = hover(8);
    EXPECT_EQ(weapon->GetTips(), nullptr);
    // The item taken off, the head's next tooltip is gone too.
    m_Equipment.m_Slots.erase(1);
    // The pointer leaves for the weapon first, so coming back to the head is a new hover. No
    // update message is sent, so the tooltip has to follow the item map itself.
    hover(8);
    hover(0);
    EXPECT_EQ(head->GetTips(), nullptr);
}

TEST_F(DlgFrayTest, TheWearNoticeNamesWornItemsAndStopsAtThePayloadsEnd)
{
    // Of 1000, these are 20, 5, 0 and 90 percent: worn, broken, broken and whole. The first case
    // therefore expects three prompts from four keys.
    Equip(1, 10, 200.0f, "worn-key");
    Equip(4, 10, 50.0f, "broken-key");
    Equip(8, 10, 0.0f, "gone-key");
    Equip(7, 10, 900.0f, "fine-key");
    const struct {
        const char* what;
        uint32_t count;
        std::vector<const char*> keys;
        size_t prompts;
    } cases[] = {
        {"one of each", 4, {"worn-key", "broken-key", "gone-key", "fine-key"}, 3},
        {"unknown keys are skipped", 2, {"nobody", "worn-key"}, 1},
        {"a count beyond the keys", 1000000, {"worn-key"}, 1},
        {"a count below the keys", 1, {"worn-key", "broken-key"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearSent();
        Notify(INLMSG_ITEM_FRAY_NOTIFY, [&c](IMessageWriter& w) {
            // The count is written independently of the keys that follow, so it can promise more
            // strings than the payload holds, or fewer.
            w.WriteBits(c.count, 32);
            for (const char* key : c.keys)
                w.WriteString(key);
        });
        EXPECT_EQ(Prompts(), c.prompts);
    }
}

} // namespace
