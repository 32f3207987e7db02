// The automatic battle and recovery engines: their settings records byte
// for byte and through the profile, and both engines in a scripted world
// (the object registry, path answers and the clock), with the skill book
// giving the rotation's spells.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AssistBattle.h"
#include "AssistRecover.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "DlgSpell.h"
#include "ItemDAO.h"
#include "NpcSpec.h"
#include "PlayerController.h"
#include "SkillBookTestSupport.h"
#include "UserProfile.h"
#include "iltclient.h"

namespace {

// Runs the automatic battle and recovery engines against fakes put behind the global service
// pointers: the player, monsters and items come from maps, path answers from a list of refused x
// values, and time from a clock the cases advance by hand. Objects enter through the registry's
// add event, so a case places them before the update that should find them. Results are read from
// the engines' getters and from the recorded messages to the server, picked out by group number.
// The recovery fixture extends the battle one and shares its world, bag and message log.
constexpr uint32_t kAssistPlayer = 7;
// An index in 32-bit words, as SetWordAt takes it, so byte offset 80. The recovery fixture writes
// the same kind of index as a byte offset divided by 4.
constexpr int kAssistWordProfession = 20;

// The defaults of a profession-1 character, as the server keeps them.
const uint8_t kAssistBattleGolden[44] = {
    0x00, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x00, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0xB6, 0x13, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x00,
    0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00};

std::vector<uint8_t> AssistRecoverGolden()
{
    std::vector<uint8_t> bytes = {0, 0, 0, 0, 1, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0,
                                  50, 0, 0, 0, 50, 0, 0, 0, 0x3C, 0x22, 0x01, 0x00, 0x3D, 0x22, 0x01, 0x00};
    // The 32 bytes listed above are followed by zeros up to the record's full 108, so the
    // comparison also demands that the rest of the record is cleared.
    bytes.resize(108, 0);
    return bytes;
}

// Copies the record's raw memory, padding included, so comparing two results also catches a field
// that moved or a byte left unset. It means something only for flat records that hold no pointers.
template <typename T>
std::vector<uint8_t> AssistBytes(const T& record)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

// The world the engines look at: the player, monsters with their NPC data,
// dropped items with their entries, and the path finder's answers.
class CAssistWorld final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    // When false, GetPlayerCharData answers null while GetPlayerId still reads the id from the
    // record. The defaults case uses it to ask for settings without a character.
    bool m_bHasPlayer = true;
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    // A std::map leaves its entries in place when others are added. AddItem relies on this when it
    // stores a pointer to an entry of this map in the matching scene entry.
    std::map<uint64_t, ItemEntry> m_Items;
    std::map<uint64_t, SceneItemEntry> m_Scene;
    const CHAR_DATA* GetPlayerCharData() override { return m_bHasPlayer ? &m_Player : nullptr; }
    uint32_t GetPlayerId() override { return m_Player.GetCharId(); }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    SceneItemEntry* FindSceneItemEntry(uint64_t id) override
    {
        auto it = m_Scene.find(id);
        return it == m_Scene.end() ? nullptr : &it->second;
    }
    const ItemEntry* GetSceneItemData(uint64_t id) override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Any item with an entry can be picked up; distance and ownership play no part in this fake.
    bool CanPickUpSceneItem(uint64_t id) override { return m_Items.count(id) != 0; }
};

class CAssistPaths final : public CMiscSpec {
public:
    // Targets (by x) the path finder refuses.
    std::vector<float> m_Blocked;
    // Counts every question, refused or not, so a case can tell that an item was parked without
    // being tested again.
    int m_nTests = 0;
    // Looks only at the target's x and compares floats exactly, so a blocked value must be the
    // very number the object was placed at, such as 200.0f in the parking case.
    bool TestPath(const LTVector&, const LTVector& to) override
    {
        ++m_nTests;
        for (float x : m_Blocked)
            if (to.x == x)
                return false;
        return true;
    }
    // Answers id 0, which no placed object uses, so a monster the engine targets must come from
    // its own search.
    uint64_t GetSelectedTargetId() override { return 0; }
};

// The spells of the booktest table and the item templates the cases add.
class CAssistData final : public CDataTemplate {
public:
    explicit CAssistData(const CDataTemplate& spells) : m_Spells(spells) {}
    std::map<uint32_t, ItemTemplate> m_Items;
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return m_Spells.GetSpellTemplate(id); }
    void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t race) const override
    {
        m_Spells.CollectRaceSpellNodes(nodes, race);
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Adding an id a second time clears the same entry and fills it anew, so fields set earlier
    // are lost. The cast to void* keeps the compiler from warning about memset on a structure
    // type. The reference stays valid when further items are added, as the map does not move its
    // entries.
    ItemTemplate& AddItem(uint32_t id, uint32_t type)
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = type;
        return item;
    }

private:
    // Held by reference: the spell source has to outlive this object. In the fixture it is a
    // member of the base class, which is built first and destroyed last.
    const CDataTemplate& m_Spells;
};

class CAssistBag final : public CItemDAO {
public:
    std::vector<ITEM_INSTANCE> m_Bag;
    std::vector<ITEM_INSTANCE> m_Worn;
    std::vector<uint32_t> m_Cooling;
    // Every container other than the equipment gives the bag here, while the find methods below
    // answer null for anything but the bag.
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        return container == kContainerEquip ? m_Worn : m_Bag;
    }
    // Returns the first match in the order the items were put in, which need not be the slot
    // order. The last argument is ignored.
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        if (container != kContainerBag)
            return nullptr;
        for (const ITEM_INSTANCE& item : m_Bag)
            if (item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
    const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key) override
    {
        if (container != kContainerBag || !key)
            return nullptr;
        for (const ITEM_INSTANCE& item : m_Bag)
            if (std::strcmp(item.szGuid, key) == 0)
                return &item;
        return nullptr;
    }
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        if (container != kContainerBag)
            return nullptr;
        for (const ITEM_INSTANCE& item : m_Bag)
            if (item.bySlot == slot)
                return &item;
        return nullptr;
    }
    // Adds up stack sizes, not entries: one stack of 5 counts as 5.
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        uint32_t count = 0;
        if (container == kContainerBag)
            for (const ITEM_INSTANCE& item : m_Bag)
                if (item.nTemplateId == templateId)
                    count += item.nStackCount;
        return count;
    }
    // An id listed in m_Cooling reports 1 of 3 seconds elapsed, so two are left. For any other
    // group it returns 0 and leaves both outputs untouched.
    int32_t GetItemCooldown(float* total, float* elapsed, uint32_t group) override
    {
        for (uint32_t id : m_Cooling)
            if (id == group) {
                *total = 3.0f;
                *elapsed = 1.0f;
                return 1;
            }
        return 0;
    }
    // The reference points into a vector, so the next Put may invalidate it. The slot is cut to
    // one byte, and a slot already in use is not noticed: GetItem would then return the earlier
    // entry.
    ITEM_INSTANCE& Put(uint32_t slot, uint32_t templateId, uint32_t count)
    {
        ITEM_INSTANCE item{};
        item.nTemplateId = templateId;
        item.nStackCount = count;
        item.byContainer = uint8_t(kContainerBag);
        item.bySlot = uint8_t(slot);
        m_Bag.push_back(item);
        return m_Bag.back();
    }
};

// Installs the fakes for each case and offers helpers that place objects, step the clock and read
// the requests back. The fakes are members, so the engines under test see any change a case makes
// to them at the next call.
class AssistBattleTest : public booktest::SkillBookTest {
protected:
    void SetUp() override
    {
        // The base class goes first: it provides the test bed used below, and the pointers
        // assigned after it are then the ones that stay.
        SkillBookTest::SetUp();
        m_World.m_Player = logintest::MakeChar(kAssistPlayer, "Own");
        m_World.m_Player.SetWordAt(kAssistWordProfession, 1);
        g_pServerObjectMgr = &m_World;
        g_pMiscSpec = &m_Paths;
        g_pItemDAO = &m_Bag;
        g_pDataTemplate = &m_Items;
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
        m_hSelf = m_pBed->Engine().CreateTestObject("self");
        // The player stands at the origin and objects are placed along x, so the absolute x of an
        // object is its distance from the player.
        const LTVector origin(0, 0, 0);
        g_pLTClient->SetObjectPos(m_hSelf, &origin);
        CPlayerController::GetInstance()->BindObject(m_hSelf);
        // Drops whatever set-up sent, so that a case counts only its own requests.
        ClearSent();
    }
    void TearDown() override
    {
        // The player object is unbound and the registry destroyed before the base class tears its
        // part down, in the reverse of the set-up order.
        CPlayerController::GetInstance()->BindObject(nullptr);
        m_pRegistry.reset();
        g_pItemDAO = nullptr;
        SkillBookTest::TearDown();
    }

    // Announces an object the way the registry learns of one in play: a message with a 64-bit id,
    // the object and 32 bits of kinds. The order and widths must match what the registry reads.
    // The position is set first, so it is already right when the event arrives.
    HOBJECT Place(uint64_t id, uint32_t kinds, float x)
    {
        HOBJECT object = m_pBed->Engine().CreateTestObject("thing");
        const LTVector at(x, 0, 0);
        g_pLTClient->SetObjectPos(object, &at);
        IMessageWriter* writer = nullptr;
        m_pBed->Engine().GetCommon()->CreateMessage(&writer);
        // This reference and the one taken on the reader are given back by the two Release calls
        // at the end.
        writer->AddRef();
        writer->WriteBits64(id, 64);
        writer->WriteObject(object);
        writer->WriteBits(kinds, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pRegistry->OnEvent(INLMSG_WORLD_OBJECT_ADD, reader);
        reader->Release();
        writer->Release();
        return object;
    }
    // The defaults, 100 hit points and kind 3, describe a monster the engine accepts, so a case
    // names only what it wants to vary. The registry holds the object and m_Npcs its data, both
    // under the same id.
    void AddMonster(uint64_t id, float x, uint32_t hp = 100, uint8_t kind = 3)
    {
        Place(id, CClientObjectRegistry::kNpc, x);
        NpcInfoEntry& npc = m_World.m_Npcs[id] = NpcInfoEntry{};
        npc.nObjectId = id;
        npc.nHp = hp;
        npc.byKind = kind;
    }
    // One id ties three things together: the object in the registry, the item entry, and the scene
    // entry that points to it. The key is what the engine's blacklist goes by.
    void AddItem(uint64_t id, float x, const char* key, uint32_t templateId = 0)
    {
        Place(id, CClientObjectRegistry::kDroppedItem, x);
        ItemEntry& item = m_World.m_Items[id] = ItemEntry{};
        item.nTemplateId = templateId;
        // Copying one byte less than the buffer into a zeroed entry keeps the terminator; a longer
        // key is cut.
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        SceneItemEntry& entry = m_World.m_Scene[id] = SceneItemEntry{};
        entry.nId = id;
        entry.pData = &item;
    }
    // The rotation's settings: all slots empty unless given.
    static AssistBattleSetting Settings(bool pickUp)
    {
        AssistBattleSetting s;
        CAssistBattle::GetDefaultSettings(s);
        s.byPickUp = pickUp;
        s.nSpellNode[0] = s.nSpellNode[1] = s.nSpellNode[2] = -1;
        return s;
    }
    // Advances the clock and the engine's frame, then runs one update.
    void Step(CAssistBattle& battle, uint32_t ms)
    {
        m_pBed->AdvanceClock(ms);
        m_pBed->Engine().RunFrame();
        battle.Update();
    }
    // Splits each message of the group into 32-bit words after the group number. Trailing bits
    // that do not fill a word are dropped. A pick request for 0x500000001 comes back as {1, 5},
    // the low word first.
    std::vector<std::vector<uint32_t>> Group(uint32_t group) const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, group)) {
            logintest::CFields read(m);
            read.U32(); // the group
            std::vector<uint32_t> words;
            while (read.Remaining() >= 32)
                words.push_back(read.U32());
            out.push_back(words);
        }
        return out;
    }
    // The ids of {21, id} requests, in order.
    std::vector<uint64_t> PickRequests() const
    {
        std::vector<uint64_t> ids;
        // Joins low and high word: {1, 5} becomes 5 << 32 | 1. A message too short for an id gives
        // all ones, which matches no id used here, so it shows up as a failure instead of being
        // skipped.
        for (const std::vector<uint32_t>& w : Group(21))
            ids.push_back(w.size() >= 2 ? (uint64_t(w[1]) << 32 | w[0]) : ~0ull);
        return ids;
    }
    // Loads the skill book with one learnt spell per node.
    void LoadBook(std::initializer_list<std::pair<uint32_t, int32_t>> spells)
    {
        // A spell must be both in the data table and learnt by the player, and both come before
        // the window is loaded and notified, so that the book finds them.
        for (const auto& [id, node] : spells) {
            m_Data.Add(id, node);
            m_Book.Learn(id, node);
        }
        m_pSpellBook = LoadWorld<DlgSpell>("DlgSpell.xml");
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(m_pSpellBook, nullptr);
        Notify(INLMSG_SPELL_BOOK);
    }
    // The first word after group 10 is the spell id. An empty message counts as 0, so it still
    // changes the number of casts.
    std::vector<uint32_t> Casts() const
    {
        std::vector<uint32_t> spells;
        for (const std::vector<uint32_t>& w : Group(10))
            spells.push_back(w.empty() ? 0 : w[0]);
        return spells;
    }

    CAssistData m_Items{m_Data};
    CAssistWorld m_World;
    CAssistPaths m_Paths;
    CAssistBag m_Bag;
    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
    HOBJECT m_hSelf = nullptr;
    DlgSpell* m_pSpellBook = nullptr;
};

TEST_F(AssistBattleTest, DefaultRecordsMatchTheServerImage)
{
    // Professions 1 and 3 get 5046, while 4 and 0 get 5047. Without a player the value is -1, even
    // though the profession word still says 1.
    struct Case {
        bool hasPlayer;
        uint32_t profession;
        int32_t slot1;
    } cases[] = {{true, 1, 5046}, {true, 3, 5046}, {true, 4, 5047}, {true, 0, 5047}, {false, 1, -1}};
    for (const Case& c : cases) {
        m_World.m_bHasPlayer = c.hasPlayer;
        m_World.m_Player.SetWordAt(kAssistWordProfession, c.profession);
        AssistBattleSetting battle;
        CAssistBattle::GetDefaultSettings(battle);
        std::vector<uint8_t> expected(std::begin(kAssistBattleGolden), std::end(kAssistBattleGolden));
        // Only the four bytes at offset 20 depend on the case; the other 40 must equal the golden
        // record each time.
        std::memcpy(&expected[20], &c.slot1, 4);
        EXPECT_EQ(AssistBytes(battle), expected) << c.profession << " " << c.hasPlayer;
    }
    AssistRecoverSetting recover;
    CAssistRecover::GetDefaultSettings(recover);
    EXPECT_EQ(AssistBytes(recover), AssistRecoverGolden());
}

TEST_F(AssistBattleTest, SettingsGoThroughTheProfile)
{
    const std::string path = m_pBed->GameFolder() + "/assist.xml";
    UserProfile profile;
    ASSERT_EQ(profile.Create(path.c_str()), 1);
    // An empty profile gives the defaults.
    AssistBattleSetting battle, defaults;
    CAssistBattle::LoadSettings(profile, battle);
    CAssistBattle::GetDefaultSettings(defaults);
    EXPECT_EQ(AssistBytes(battle), AssistBytes(defaults));

    CAssistBattle engine;
    battle.nStamp = 1234;
    battle.nRadius = 800;
    battle.nSpellNode[2] = 77;
    battle.nFrequency[1] = 6;
    battle.byAllAlong[1] = 0;
    battle.byAutoRepair = 1;
    battle.nPickupFilter = 5;
    engine.SetSetting(battle);
    engine.SaveSettings(profile);
    // Reading through a second profile object proves that the values reached the file: the case
    // itself never asks the first profile to write, so SaveSettings has to see to it.
    UserProfile reread;
    ASSERT_EQ(reread.Load(path.c_str()), 1);
    AssistBattleSetting back;
    CAssistBattle::LoadSettings(reread, back);
    battle.nStamp = 0; // the stamp is not stored
    EXPECT_EQ(AssistBytes(back), AssistBytes(battle));
}

TEST_F(AssistBattleTest, RecoveryItemKeyIsKeptOnlyAtThirtySixCharacters)
{
    // 74300 and 74301 are the items of the first two default entries. Only the first gets a
    // template; for the second the lookup gives null, so its key is dropped although it has the
    // right length.
    m_Items.AddItem(74300, 60);
    const std::string path = m_pBed->GameFolder() + "/recover.xml";
    const std::string whole(36, 'k');
    // A key of 37 characters is dropped whole, not cut down to 36, and one of 35 is dropped as
    // well. The item number stays in each case.
    struct Case {
        std::string stored;
        std::string kept;
    } cases[] = {{whole, whole}, {whole.substr(0, 35), ""}, {whole + "x", ""}, {"", ""}};
    for (const Case& c : cases) {
        // A new profile for each case, so that a key stored by the one before cannot show through.
        UserProfile profile;
        ASSERT_EQ(profile.Create(path.c_str()), 1);
        profile.SetStrSetting("AssistRecoverItemInst0", c.stored);
        profile.SetStrSetting("AssistRecoverItemInst1", whole); // entry 1's item is not of type 60
        AssistRecoverSetting record;
        CAssistRecover::LoadSettings(profile, record);
        EXPECT_EQ(std::string(record.szItemKey[0]), c.kept) << c.stored.size();
        EXPECT_EQ(std::string(record.szItemKey[1]), "");
        EXPECT_EQ(record.nItem[0], 74300u);
        EXPECT_EQ(record.nItem[1], 74301u);
    }
}

TEST_F(AssistBattleTest, StartAndStopSetTheServerFlag)
{
    CAssistBattle battle;
    battle.SetSetting(Settings(false));
    battle.Start();
    EXPECT_EQ(Group(22), (std::vector<std::vector<uint32_t>>{{1}}));
    EXPECT_TRUE(Group(21).empty());
    ClearSent();
    battle.Stop();
    EXPECT_EQ(Group(21), (std::vector<std::vector<uint32_t>>{{0, 0}}));
    EXPECT_EQ(Group(22), (std::vector<std::vector<uint32_t>>{{0}}));
    // {21, 0} goes before {22, 0}.
    const auto& all = m_pBed->Engine().GetRecordedMessages();
    // Group() sorts the messages by group and loses their order across groups, so the order is
    // taken from the raw log. ClearSent before Stop left only the messages of stopping in it.
    std::vector<uint32_t> order;
    for (const CRecordedMessage& m : all)
        if (m.GetGroup() == 21 || m.GetGroup() == 22)
            order.push_back(m.GetGroup());
    EXPECT_EQ(order, (std::vector<uint32_t>{21, 22}));
}

TEST_F(AssistBattleTest, PickUpGoesOutAtOnceAndEveryThreeSeconds)
{
    AddItem(0x500000001ull, 100.0f, "item-a");
    CAssistBattle battle;
    battle.SetSetting(Settings(true));
    battle.Start();
    ClearSent();
    Step(battle, 100); // found: becomes the target
    EXPECT_EQ(battle.GetPickTarget(), 0x500000001ull);
    Step(battle, 100); // sent at once
    EXPECT_EQ(PickRequests().size(), 1u);
    for (int i = 0; i < 28; ++i)
        Step(battle, 100);
    EXPECT_EQ(PickRequests().size(), 1u); // 2.9 s of timer
    // Three more steps take the timer past three seconds once, so there are two requests in all
    // and not one for each step after the limit.
    for (int i = 0; i < 3; ++i)
        Step(battle, 100);
    EXPECT_EQ(PickRequests(), (std::vector<uint64_t>{0x500000001ull, 0x500000001ull}));
}

TEST_F(AssistBattleTest, PickResultsResendOrBlacklist)
{
    const uint64_t id = 0x500000002ull;
    AddItem(id, 100.0f, "item-b");
    CAssistBattle battle;
    battle.SetSetting(Settings(true));
    battle.Start();
    // The first step finds the item and the second sends the request, so a request is pending when
    // the result arrives.
    Step(battle, 100);
    Step(battle, 100);
    ClearSent();
    // Too far: out again on the next update.
    battle.OnPickResult(id, CAssistBattle::kPickTooFar);
    Step(battle, 100);
    EXPECT_EQ(PickRequests(), (std::vector<uint64_t>{id}));
    // Any other code: blacklisted, never asked for again.
    ClearSent();
    // The target is dropped inside the call itself, before any further update.
    battle.OnPickResult(id, 5);
    EXPECT_TRUE(battle.IsBlacklisted("item-b"));
    EXPECT_EQ(battle.GetPickTarget(), 0u);
    // Forty steps are four seconds, longer than the three-second resend, so the silence comes from
    // the blacklist and not from the timer.
    for (int i = 0; i < 40; ++i)
        Step(battle, 100);
    EXPECT_TRUE(PickRequests().empty());
    // The server's removal notice lifts it.
    battle.Unblacklist("item-b");
    Step(battle, 100);
    EXPECT_EQ(battle.GetPickTarget(), id);
}

TEST_F(AssistBattleTest, FailedPathParksForThreeSeconds)
{
    AddItem(0x500000003ull, 200.0f, "item-c");
    m_Paths.m_Blocked = {200.0f};
    CAssistBattle battle;
    battle.SetSetting(Settings(true));
    battle.Start();
    m_pBed->Engine().ClearConsoleLines();
    Step(battle, 100);
    EXPECT_EQ(m_Paths.m_nTests, 1);
    // The path is open again right away; from here on only the parking keeps the item from being
    // chosen.
    m_Paths.m_Blocked.clear();
    for (int i = 0; i < 29; ++i)
        Step(battle, 100); // 2.9 s: parked, not tested again
    EXPECT_EQ(m_Paths.m_nTests, 1);
    EXPECT_EQ(battle.GetPickTarget(), 0u);
    // This makes 3.1 s since the failed test: 29 steps of 100 ms and one of 200 ms.
    Step(battle, 200);
    EXPECT_EQ(battle.GetPickTarget(), 0x500000003ull);
    bool printed = false;
    for (const std::string& line : m_pBed->Engine().GetConsoleLines())
        printed = printed || line.find("TestPathItem FALSE") != std::string::npos;
    EXPECT_TRUE(printed);
}

TEST_F(AssistBattleTest, EqualDistancesPickTheEarlierMonsterAndTheLaterItem)
{
    // Both monsters are 300 away and both items 150, and the two searches break the tie in
    // opposite ways. A shared search routine would have to keep that difference.
    AddMonster(0x300000001ull, 300.0f);
    AddMonster(0x300000002ull, -300.0f);
    AddItem(0x500000004ull, 150.0f, "item-d");
    AddItem(0x500000005ull, -150.0f, "item-e");
    CAssistBattle battle;
    battle.SetSetting(Settings(true));
    battle.Start();
    Step(battle, 1100);
    EXPECT_EQ(battle.GetPickTarget(), 0x500000005ull);
    // A second engine with pick-up turned off passes over the nearer items, so the choice between
    // the monsters can be seen.
    CAssistBattle fighter;
    fighter.SetSetting(Settings(false));
    fighter.Start();
    Step(fighter, 1100);
    EXPECT_EQ(fighter.GetTargetMonster(), 0x300000001ull);
}

TEST_F(AssistBattleTest, MonsterTestKeepsToTheRadiusAndTheKinds)
{
    // The radius of 1500 includes its edge: 1500.0 is taken and 1500.5 is not. A monster without
    // hit points is refused, and of the kinds tried here 3 and 5 are taken while 2 and 6 are not.
    struct Case {
        float x;
        uint32_t hp;
        uint8_t kind;
        bool taken;
    } cases[] = {{1500.0f, 100, 3, true}, {1500.5f, 100, 3, false}, {100.0f, 0, 3, false},
                 {100.0f, 100, 5, true},  {100.0f, 100, 6, false},  {100.0f, 100, 2, false}};
    uint64_t id = 0x300000010ull;
    for (const Case& c : cases) {
        // Clears the monsters of earlier cases out of the search. Their data stays in m_Npcs, but
        // each case also uses a new id, so an old one cannot pass for the expected target.
        m_pRegistry->Clear();
        AddMonster(++id, c.x, c.hp, c.kind);
        CAssistBattle battle;
        battle.SetSetting(Settings(false));
        battle.Start();
        Step(battle, 1100);
        EXPECT_EQ(battle.GetTargetMonster(), c.taken ? id : 0u) << c.x << " " << int(c.kind);
    }
}

TEST_F(AssistBattleTest, IntervalSlotRecastsOnlyAfterMoreThanItsInterval)
{
    LoadBook({{101, 1}});
    AddMonster(0x300000020ull, 100.0f);
    AssistBattleSetting s = Settings(false);
    // Slot 0 casts the spell of node 1, and with the all-along flag off it goes by its interval of
    // 10 seconds.
    s.nSpellNode[0] = 1;
    s.byAllAlong[0] = 0;
    s.nFrequency[0] = 10;
    CAssistBattle battle;
    battle.SetSetting(s);
    battle.Start();
    ClearSent();
    Step(battle, 11000); // more than 10 s since start: cast
    ASSERT_EQ(Casts(), (std::vector<uint32_t>{101}));
    // The cast ends at once, yet the slot waits its interval.
    for (int i = 0; i < 9; ++i) {
        // Reports the cast as over before each step, so that only the interval, and not the wait
        // for a running cast, holds the slot back.
        battle.SetCastState(false);
        Step(battle, 1000);
    }
    battle.SetCastState(false);
    Step(battle, 1000); // exactly 10 s
    EXPECT_EQ(Casts().size(), 1u);
    battle.SetCastState(false);
    // 10.1 s since the cast, the first step beyond the interval.
    Step(battle, 100);
    EXPECT_EQ(Casts(), (std::vector<uint32_t>{101, 101}));
}

TEST_F(AssistBattleTest, BusyWaitIsTenSecondsPlusOnePerThreeHundredUnits)
{
    LoadBook({{102, 1}});
    AddMonster(0x300000030ull, 100.0f);
    AssistBattleSetting s = Settings(false);
    s.nSpellNode[0] = 1;
    // With 600 units moved the wait is 10000 + 600 / 300 * 1000 = 12000 ms. At exactly that time
    // the engine still waits; 10 ms later it casts again. The cast is never reported as over, so
    // only the time limit can end the wait.
    struct Case {
        float moved;
        uint32_t stillWaitingAfter; // ms since the cast
    } cases[] = {{0.0f, 10000}, {600.0f, 12000}};
    for (const Case& c : cases) {
        CAssistBattle battle;
        battle.SetSetting(s);
        // The case before may have left the player displaced, and the distance moved is meant to
        // count from the origin.
        const LTVector origin(0, 0, 0);
        g_pLTClient->SetObjectPos(m_hSelf, &origin);
        battle.Start();
        ClearSent();
        Step(battle, 1100);
        ASSERT_EQ(Casts().size(), 1u);
        ASSERT_TRUE(battle.IsWaiting());
        const LTVector moved(0, 0, c.moved);
        g_pLTClient->SetObjectPos(m_hSelf, &moved);
        Step(battle, c.stillWaitingAfter);
        EXPECT_TRUE(battle.IsWaiting()) << c.moved;
        EXPECT_EQ(Casts().size(), 1u);
        Step(battle, 10);
        EXPECT_EQ(Casts().size(), 2u) << c.moved;
        battle.Stop();
    }
}

// Adds a recovery item with a stack of 5 in the bag and a player whose values are round numbers,
// so that percentages are easy to follow.
class AssistRecoverTest : public AssistBattleTest {
protected:
    void SetUp() override
    {
        AssistBattleTest::SetUp();
        m_Items.AddItem(74300, 2);
        m_Bag.Put(3, 74300, 5);
        // Byte offsets divided by 4 give word indexes. With 1000 written here a threshold of 50
        // percent means 500 points; the cases set the current value at offset 148.
        m_World.m_Player.SetWordAt(1112 / 4, 1000);
        m_World.m_Player.SetWordAt(1116 / 4, 1000);
        m_World.m_Player.SetWordAt(152 / 4, 1000);
    }
    // Counts all messages of group 6 without looking at their content.
    size_t Uses() const { return Group(6).size(); }
};

TEST_F(AssistRecoverTest, PercentThresholdIsStrict)
{
    AssistRecoverSetting s;
    CAssistRecover::GetDefaultSettings(s);
    s.byPercent[0] = 1;
    s.nPercent[0] = 50;
    // At 50 percent of 1000, 499 needs recovery and 500 does not. Zero hit points ask for nothing,
    // although zero is below the threshold.
    struct Case {
        uint32_t hp;
        bool needs;
    } cases[] = {{499, true}, {500, false}, {1, true}, {0, false}};
    CAssistRecover recover;
    recover.SetSetting(s);
    for (const Case& c : cases) {
        m_World.m_Player.SetWordAt(148 / 4, c.hp);
        EXPECT_EQ(recover.NeedsRecovery(0), c.needs) << c.hp;
    }
    // Point mode: below the smaller of threshold and maximum.
    s.byPercent[0] = 0;
    // The smaller of 5000 and the maximum of 1000 is 1000, so 999 needs recovery and 1000 does
    // not. Measured against 5000 alone, a player at full health would keep using items.
    s.nPoint[0] = 5000;
    recover.SetSetting(s);
    m_World.m_Player.SetWordAt(148 / 4, 999);
    EXPECT_TRUE(recover.NeedsRecovery(0));
    m_World.m_Player.SetWordAt(148 / 4, 1000);
    EXPECT_FALSE(recover.NeedsRecovery(0));
}

TEST_F(AssistRecoverTest, OneUsePerEntryEveryThreeSeconds)
{
    AssistRecoverSetting s;
    CAssistRecover::GetDefaultSettings(s);
    s.byPercent[0] = 1;
    CAssistRecover recover;
    recover.SetSetting(s);
    m_World.m_Player.SetWordAt(148 / 4, 100);
    ClearSent();
    m_pBed->AdvanceClock(5000);
    recover.Update();
    // The number of uses in one round is measured, not assumed, as more than one entry may act.
    // The later checks are multiples of it.
    const size_t once = Uses();
    EXPECT_GT(once, 0u);
    m_pBed->AdvanceClock(2900);
    recover.Update();
    EXPECT_EQ(Uses(), once);
    m_pBed->AdvanceClock(200);
    recover.Update();
    EXPECT_EQ(Uses(), 2 * once);
    // A running cool-down skips the use.
    m_Bag.m_Cooling = {74300};
    // 3.1 s lets the three-second wait of the entries run out again, so only the item's cool-down
    // can explain that nothing is used.
    m_pBed->AdvanceClock(3100);
    recover.Update();
    EXPECT_EQ(Uses(), 2 * once);
}

} // namespace
