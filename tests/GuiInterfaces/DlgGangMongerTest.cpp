// The gang monger and buildings windows on the world windows' bed with
// their product layouts: which monger slots are usable, the fill, the
// appointment requests; the building rows, their cells and construction.
#include "GangPostsTestSupport.h"

#include "DlgGangBuilding.h"
#include "DlgGangBuilding_Item.h"
#include "ClientObjectRegistry.h"
#include "DlgGangMonger.h"
#include "DlgTarget.h"
#include "HUDComboBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListItem.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "HUDRadioButton.h"
#include "iltmessage.h"

namespace {

using gangtest::GangAction;
using gangtest::GangBuddy;
using paneltest::Fire;

class GangMongerTest : public gangtest::GangWindowTest {
protected:
    void SetUp() override
    {
        GangWindowTest::SetUp();
        WriteLayouts({"DlgGang_Monger.xml", "DlgGangBuilding.xml", "DlgGangBuilding_Item.xml"});
        m_Gang.SetGuild(900, 3, 5000);
        m_Gang.m_nPost = 1;
    }
    void AddMember(uint32_t id, const char* name, bool monger)
    {
        BuddyInfoEntry buddy = GangBuddy(id, name);
        buddy.nGangAbility = monger ? 1 : 0;
        m_Social.Add(buddy);
        m_Gang.m_Members.insert(id);
    }
    static void Choose(CHUDComboBox* combo, int32_t index)
    {
        CHUDListItem* previous = combo->GetSelectedItem();
        CHUDListItem* chosen = combo->GetItem(index);
        combo->RaiseEvent(117, [combo, chosen, previous] {
            CHUDNotifyMessage message(117, combo, combo->GetID());
            message.SetObject(0, chosen);
            message.SetObject(1, previous);
            return message;
        });
    }
};

TEST_F(GangMongerTest, SlotsFillAndAppoint)
{
    const char* names[] = {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay", "Gus"};
    for (uint32_t i = 0; i < 6; ++i)
        AddMember(50 + i, names[i], true);
    AddMember(60, names[6], false);
    auto* monger = LoadWorld<DlgGangMonger>("DlgGang_Monger.xml");
    ASSERT_NE(monger, nullptr);
    monger->Show(true);
    // Five usable slots for the leader; six mongers: the sixth still shows in slot 5.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(monger->GetCombo(i)->IsEnable(), i < 5) << i;
    EXPECT_EQ(monger->GetCombo(5)->GetSelectedItem()->GetData(), 55u);
    EXPECT_EQ(monger->GetCombo(6)->GetSelectedItem()->GetData(), 0u);
    // Each box offers the empty item, its monger and the member who is not one.
    EXPECT_EQ(monger->GetCombo(0)->GetItemCount(), 3);
    // 571 (4, 8) opens eight; a member who is neither leader nor deputy has none.
    Notify(INLMSG_GUILDSCIENCE_RESULT, [](IMessageWriter& w) {
        w.WriteBits(4, 32);
        w.WriteBits(8, 32);
    });
    EXPECT_TRUE(monger->GetCombo(7)->IsEnable());
    EXPECT_FALSE(monger->GetCombo(8)->IsEnable());
    m_Gang.m_nPost = 4;
    Notify(801);
    EXPECT_FALSE(monger->GetCombo(0)->IsEnable());
    m_Gang.m_nPost = 1;
    Notify(801);

    // Replacing Ann by Gus names the replaced monger in the text.
    CHUDComboBox* first = monger->GetCombo(0);
    ClearSent();
    AnswerBox(1);
    Choose(first, 2);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "Gus", 522, 0, "Ann"}}));
    // The empty item dismisses; cancelled, the box keeps the empty item.
    Notify(801);
    ClearSent();
    AnswerBox(1);
    Choose(monger->GetCombo(1), 0);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "", 522, 0, "Bob"}}));
    // From the menu: a monger already is ignored; another member is appointed with an empty text.
    ClearSent();
    m_Boxes.clear();
    monger->AssignMonger(nullptr, nullptr, -1, 52, monger);
    EXPECT_TRUE(m_Boxes.empty());
    AnswerBox(1);
    monger->AssignMonger(nullptr, nullptr, -1, 60, monger);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "Gus", 522, 0, ""}}));
    // A cancelled change returns when the drop-down closes.
    Notify(801);
    CHUDListItem* held = monger->GetCombo(2)->GetSelectedItem();
    AnswerBox(8);
    Choose(monger->GetCombo(2), 2);
    monger->GetCombo(2)->RaiseEvent(115, [monger] {
        return CHUDMessage(115, monger->GetCombo(2), monger->GetCombo(2)->GetID());
    });
    EXPECT_EQ(monger->GetCombo(2)->GetSelectedItem(), held);
}

// A member update while the appointment is asked refills the slots (their
// rows go): the OK names the replaced monger by the member the row named.
TEST_F(GangMongerTest, AnUpdateWhileTheAppointmentIsAskedKeepsTheReplacedMonger)
{
    AddMember(50, "Ann", true);
    AddMember(60, "Gus", false);
    auto* monger = LoadWorld<DlgGangMonger>("DlgGang_Monger.xml");
    ASSERT_NE(monger, nullptr);
    monger->Show(true);
    CHUDComboBox* first = monger->GetCombo(0);
    ASSERT_EQ(first->GetSelectedItem()->GetData(), 50u);
    int32_t gus = -1;
    for (int32_t i = 0; i < first->GetItemCount(); ++i)
        if (first->GetItem(i)->GetData() == 60u)
            gus = i;
    ASSERT_GE(gus, 0);
    ClearSent();
    AnswerBox(1, u"", [this] { Notify(801); });
    Choose(first, gus);
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "Gus", 522, 0, "Ann"}}));
}

class GangBuildingData {
public:
    static GuildBuildingLevel Level(uint32_t building, int32_t level, int32_t construct, int32_t fray)
    {
        GuildBuildingLevel record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nBuildingId = building;
        record.iLevel = level;
        record.iConstruct = construct;
        record.iFray = fray;
        return record;
    }
};

TEST_F(GangMongerTest, BuildingRowsByCategory)
{
    // Building 1 (category 0) has levels 1-6: two rows; building 2 (category 0) levels 1-5: one row;
    // building 3 is of category 1.
    for (uint32_t id : {1u, 2u, 3u}) {
        GuildBuildingTemplate record;
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nBuildingId = id;
        record.iCategory = id == 3 ? 1 : 0;
        std::snprintf(record.szName, sizeof(record.szName), "B%u", id);
        m_GangData.m_Buildings[id] = record;
    }
    std::deque<GuildBuildingLevel> levels;
    for (int32_t level = 1; level <= 6; ++level)
        levels.push_back(GangBuildingData::Level(1, level, 100 * level, 50));
    // Building 2's level-0 record holds what building level 1 takes.
    for (int32_t level = 0; level <= 5; ++level)
        levels.push_back(GangBuildingData::Level(2, level, 100 * (level + 1), 50));
    m_GangData.m_LevelRecords.assign(levels.begin(), levels.end());
    m_GangData.IndexLevels();
    GuildBuildingEntry first{};
    first.dwValues = {900, 1, 0, 2, 3, 2, 0, 20};  // intact at level 2, wear 20
    GuildBuildingEntry second{};
    second.dwValues = {900, 2, 0, 0, 4, 0, 30, 0}; // level 0 under construction, 30 built
    GuildBuildingEntry third{};
    third.dwValues = {900, 3, 0, 1, 3, 1, 0, 0};
    m_Gang.m_Buildings[900] = {first, second, third};
    auto* buildings = LoadWorld<DlgGangBuilding>("DlgGangBuilding.xml");
    ASSERT_NE(buildings, nullptr);
    buildings->Show(true);
    CHUDListView* list = buildings->GetList();
    ASSERT_EQ(list->GetRowCount(), 3);
    EXPECT_EQ(list->GetItemAt(0, 0)->GetData(), 20u);
    EXPECT_EQ(list->GetItemAt(1, 0)->GetData(), 21u);
    auto* row = dynamic_cast<DlgGangBuilding_Item*>(list->GetItemAt(0, 0)->GetWindow());
    ASSERT_NE(row, nullptr);
    // The current level's cell shows the wear and the state.
    EXPECT_TRUE(row->GetWearBar(1)->IsVisible());
    EXPECT_EQ(row->GetWearBar(1)->GetProgress(), 20);
    EXPECT_FALSE(row->GetWearBar(0)->IsVisible());
    EXPECT_EQ(row->GetStateLabel(1)->GetCaption(), Text("IDS_DLG_GANGBUILDITEM_LBLSTATEGOOD"));
    // A building at level 0 under construction: no wear, its construction in cell 0.
    auto* building = dynamic_cast<DlgGangBuilding_Item*>(list->GetItemAt(2, 0)->GetWindow());
    ASSERT_NE(building, nullptr);
    EXPECT_FALSE(building->GetWearBar(0)->IsVisible());
    EXPECT_FALSE(building->GetStateLabel(0)->IsVisible());
    EXPECT_TRUE(building->GetBuildBar(0)->IsEnable());
    EXPECT_EQ(building->GetBuildBar(0)->GetProgress(), 30);
    EXPECT_FALSE(building->GetBuildBar(1)->IsEnable());
    // Another category: only building 3 (no level records: an empty row).
    buildings->GetRadio(1)->SetCheck(1);
    Fire(buildings->GetRadio(1), 109);
    EXPECT_EQ(buildings->GetCategory(), 1);
    EXPECT_EQ(list->GetRowCount(), 1);
    buildings->GetRadio(2)->SetCheck(1);
    Fire(buildings->GetRadio(2), 109);
    EXPECT_EQ(list->GetRowCount(), 0);
}

// One building record as the player meets it twice: selecting the building
// in the world shows its level in the target frame, and the buildings window
// marks the same level's cell as the current one.
TEST_F(GangMongerTest, TheTargetFrameAndTheBuildingsWindowShowOneLevel)
{
    for (const char* layout : {"DlgTarget.xml", "DlgTarget_Normal.xml", "DlgTarget_Boss.xml", "DlgTarget_Elite.xml",
                               "DlgTarget_Buff.xml", "DlgTarget_Btn.xml", "MenuTargetSameCamp.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    constexpr uint32_t kGuild = 900;
    constexpr uint32_t kTower = 12;
    GuildBuildingTemplate tower;
    std::memset(static_cast<void*>(&tower), 0, sizeof(tower));
    tower.nBuildingId = kTower;
    std::snprintf(tower.szName, sizeof(tower.szName), "Tower");
    m_GangData.m_Buildings[kTower] = tower;
    for (int32_t level = 1; level <= 5; ++level)
        m_GangData.m_LevelRecords.push_back(GangBuildingData::Level(kTower, level, 100, 50));
    m_GangData.IndexLevels();
    NpcTemplate npcData;
    std::memset(static_cast<void*>(&npcData), 0, sizeof(npcData));
    npcData.nTemplateId = 3;
    npcData.iLevel = 60;
    m_GangData.m_Npcs[3] = npcData;

    // The guild's tower, tested at level 1, intact at level 4 with wear 20;
    // every other word holds a level of its own.
    GuildBuildingEntry entry{};
    entry.dwValues = {kGuild, kTower, 2, 1, 3, 4, 5, 20};
    m_Gang.m_Buildings[kGuild] = {entry};

    auto* buildings = LoadWorld<DlgGangBuilding>("DlgGangBuilding.xml");
    ASSERT_NE(buildings, nullptr);
    buildings->Show(true);
    CHUDListView* list = buildings->GetList();
    ASSERT_EQ(list->GetRowCount(), 1);
    auto* row = dynamic_cast<DlgGangBuilding_Item*>(list->GetItemAt(0, 0)->GetWindow());
    ASSERT_NE(row, nullptr);
    int32_t current = 0;
    for (int32_t cell = 0; cell < 5; ++cell)
        if (row->GetWearBar(cell)->IsVisible())
            current = cell + 1;

    CClientObjectRegistry registry;
    auto* target = LoadWorld<DlgTarget>("DlgTarget.xml");
    ASSERT_NE(target, nullptr);
    constexpr uint64_t kNpc = 0x500000001ull;
    NpcInfoEntry& npc = m_World.m_Npcs[kNpc] = NpcInfoEntry{};
    npc.nObjectId = kNpc;
    npc.nTemplateId = 3;
    npc.nHp = npc.nMaxHp = 100;
    npc.byKind = 17;
    npc.nOwnerId = kGuild;
    npc.nBuildingId = kTower;
    std::strcpy(npc.szName, "Tower");
    HOBJECT object = m_pBed->Engine().CreateTestObject("tower");
    Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
        w.WriteBits64(kNpc, 64);
        w.WriteObject(object);
        w.WriteBits(CClientObjectRegistry::kNpc, 32);
    });
    Notify(INLMSG_OBJECT_SELECTD, [](IMessageWriter& w) { w.WriteBits64(kNpc, 64); });

    EXPECT_EQ(current, 4);
    EXPECT_EQ(target->GetLevelLabel()->GetCaption(), std::u16string(u"4"));
}

} // namespace
