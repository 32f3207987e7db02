// The item windows' bed: the world windows' bed with data tables, an item
// spec and the character specs the item rules read, each holding what a
// test puts in; and a player status whose rule blocks the item actions.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "ItemDAO.h"
#include "PlayerStatus.h"
#include "ReputationSpec.h"
#include "SlotRecords.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "TitelSpec.h"
#include "TrumpSpec.h"
#include "WorldWindowTestSupport.h"

namespace itemtest {

// The status whose rule forbids the item actions (104) and the move (122).
constexpr uint32_t kBlockingStatus = 4711;

// Clears the whole record, padding included. It suits plain records whose all-zero bytes are a
// valid state; a type with virtual methods or owning members would be broken by it.
template <typename T>
T Zeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// The records sit in maps, whose nodes do not move, so a pointer from a getter or a reference from
// an Add method stays valid while further records are added.
class CItemData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, EquipAttrTemplate> m_Attrs;
    std::map<uint32_t, SuiteTemplate> m_Suites;
    std::map<std::pair<int32_t, int32_t>, SpellTemplate> m_SpellsByNode;
    std::map<std::pair<uint32_t, uint32_t>, TitleTemplate> m_Titles;
    std::map<std::pair<int32_t, int32_t>, OpenSlotsCost> m_OpenCosts;
    std::vector<OperateRule> m_Rules;
    // Mutable because the const rule getter rebuilds it.
    mutable RecordList<OperateRule> m_RuleList;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override { return Find(m_Attrs, id); }
    const SuiteTemplate* GetSuiteTemplate(uint32_t id) const override { return Find(m_Suites, id); }
    const SpellTemplate* GetSpellTemplateByNode(int32_t node, int32_t level) const override
    {
        return Find(m_SpellsByNode, std::make_pair(node, level));
    }
    const TitleTemplate* GetTitleByTypeLevel(uint32_t type, uint32_t level) const override
    {
        return Find(m_Titles, std::make_pair(type, level));
    }
    const OpenSlotsCost* GetOpenSlotsCost(int32_t container, int32_t slot) const override
    {
        return Find(m_OpenCosts, std::make_pair(container, slot));
    }
    const RecordList<OperateRule>& GetOperateRulesByState(uint32_t state) const override
    {
        // One list serves each call, so a result holds until the next call, even one for another
        // state. Its entries point into m_Rules, and adding a rule may move those, so ask again
        // after BlockActions.
        m_RuleList.clear();
        for (const OperateRule& rule : m_Rules)
            if (rule.nStateId == state)
                m_RuleList.push_back(&rule);
        return m_RuleList;
    }

    ItemTemplate& AddItem(uint32_t id, uint32_t type = 1)
    {
        // Adding an id a second time resets its record to these defaults. A test changes single
        // fields through the returned reference.
        ItemTemplate& item = m_Items[id] = Zeroed<ItemTemplate>();
        item.nTemplateId = id;
        item.nItemType = type;
        item.iReqRace = 1;
        item.iReqSex = 3;
        item.iReqMaxLevel = -1;
        item.iReqSpellNode = -1;
        item.iIconID = 10000;
        std::snprintf(item.szName, sizeof(item.szName), "item%u", id);
        return item;
    }
    EquipAttrTemplate& AddAttr(uint32_t id)
    {
        EquipAttrTemplate& attr = m_Attrs[id] = Zeroed<EquipAttrTemplate>();
        attr.nAttrId = id;
        attr.iAttrTypeA = attr.iAttrTypeB = attr.iAttrTypeC = -1;
        return attr;
    }
    // A rule of the blocking status for each action.
    void BlockActions(std::initializer_list<uint32_t> actions)
    {
        // Rules are appended without a look at those present, so a repeated action gives a second
        // rule.
        for (uint32_t action : actions) {
            OperateRule rule = Zeroed<OperateRule>();
            rule.nStateId = kBlockingStatus;
            rule.nLimitType = action;
            m_Rules.push_back(rule);
        }
    }

private:
    // Gives a pointer into the map, or null for a missing key, and never inserts an entry.
    template <typename Map, typename Key>
    static const typename Map::mapped_type* Find(const Map& map, const Key& key)
    {
        auto it = map.find(key);
        return it == map.end() ? nullptr : &it->second;
    }
};

// An item's slot is its index in the container's vector. Empty slots are entries that IsValidItem
// turns down, so readers must test an entry before using it.
class CItemStore final : public CItemDAO {
public:
    std::map<uint32_t, std::vector<ITEM_INSTANCE>> m_Containers;
    std::set<std::pair<uint32_t, uint32_t>> m_Locked;
    std::map<uint32_t, std::pair<float, float>> m_Cooldowns; // template id -> total, elapsed
    std::set<uint32_t> m_Rewards;
    std::vector<uint32_t> m_RemovedRewards;

    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t id) override
    {
        // Lets an unknown container return a lasting reference to an empty list without creating
        // the container in the map.
        static const std::vector<ITEM_INSTANCE> kNone;
        auto it = m_Containers.find(id);
        return it == m_Containers.end() ? kNone : it->second;
    }
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        const std::vector<ITEM_INSTANCE>& items = GetContainer(container);
        // The range test must come first, as it guards the index. A slot past the end and an empty
        // slot both give null.
        return slot < items.size() && IsValidItem(items[slot]) ? &items[slot] : nullptr;
    }
    // Returns the match in the lowest slot; the last argument has no effect here.
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t) override
    {
        for (const ITEM_INSTANCE& item : GetContainer(container))
            if (IsValidItem(item) && item.nTemplateId == templateId)
                return &item;
        return nullptr;
    }
    bool IsSlotLocked(uint32_t container, uint32_t slot) override { return m_Locked.count({container, slot}) != 0; }
    // Without a cooldown it returns 0 and leaves both outputs unwritten, so a caller may read them
    // just after a 1.
    int32_t GetItemCooldown(float* total, float* elapsed, uint32_t id) override
    {
        auto it = m_Cooldowns.find(id);
        if (it == m_Cooldowns.end())
            return 0;
        *total = it->second.first;
        *elapsed = it->second.second;
        return 1;
    }
    bool HasRewardSprite(uint32_t id) override { return m_Rewards.count(id) != 0; }
    void RemoveRewardSprite(uint32_t id) override
    {
        m_Rewards.erase(id);
        // Logged even when the id was not in the set, so a test sees each removal call.
        m_RemovedRewards.push_back(id);
    }

    // Puts an item at (container, slot), growing the container to 'size'.
    ITEM_INSTANCE& Put(uint32_t container, uint32_t slot, uint32_t templateId, uint32_t stack = 1,
                       const char* key = "")
    {
        std::vector<ITEM_INSTANCE>& items = m_Containers[container];
        // Grows to slot + 1 and never shrinks: a Put at slot 5 of a new container makes six
        // entries, five of them value-initialised. Growing may move the entries, which ends
        // references from earlier Put calls.
        if (items.size() <= slot)
            items.resize(slot + 1);
        ITEM_INSTANCE& item = items[slot] = ITEM_INSTANCE{};
        item.nTemplateId = templateId;
        item.nStackCount = stack;
        // The entry keeps container and slot in one byte each, so 256 would be stored as 0
        // although the map key stays 256.
        item.byContainer = uint8_t(container);
        item.bySlot = uint8_t(slot);
        // Copies one character less than the field holds, which leaves its last byte free for the
        // terminator.
        std::strncpy(item.szGuid, key, sizeof(item.szGuid) - 1);
        return item;
    }
    // Can also shrink a container, which drops the items in the slots cut off.
    void Resize(uint32_t container, size_t size) { m_Containers[container].resize(size); }
};

// Gives null for an id that a test has not put in.
class CRenowns final : public CReputationSpec {
public:
    std::map<uint32_t, RenownEntry> m_Renowns;
    const RenownEntry* GetRenown(uint32_t id) override
    {
        auto it = m_Renowns.find(id);
        return it == m_Renowns.end() ? nullptr : &it->second;
    }
};

class CTitles final : public CTitelSpec {
public:
    std::set<uint32_t> m_InUse;
    bool IsTitleInUse(uint32_t id) override { return m_InUse.count(id) != 0; }
};

// The answer is a 1 or 0 in an int32_t and not a bool, as the interface asks.
class CSpells final : public CSpellSpec {
public:
    std::set<uint32_t> m_Learned;
    int32_t IsSpellLearned(uint32_t id) override { return m_Learned.count(id) ? 1 : 0; }
};

class CTalismans final : public CTrumpSpec {
public:
    std::map<std::string, TrumpDetail> m_ByKey;
    const TrumpDetail* GetTrumpInfo(const char* key) override
    {
        // A null key is looked up as an empty one, since a std::string cannot be built from null.
        auto it = m_ByKey.find(key ? key : "");
        return it == m_ByKey.end() ? nullptr : &it->second;
    }
};

// Sets a float into an item entry's 32-bit field at a byte offset.
inline void PutFloat(ITEM_INSTANCE& item, size_t offset, float value)
{
    // The copy avoids alignment and aliasing trouble. The offset counts bytes from the start of
    // the entry, and the caller must keep offset + 4 inside it.
    std::memcpy(reinterpret_cast<uint8_t*>(&item) + offset, &value, sizeof(value));
}
// The same for an integer, whose bits go in unchanged.
inline void PutWord(ITEM_INSTANCE& item, size_t offset, uint32_t value)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&item) + offset, &value, sizeof(value));
}

// Points the global specs at this fixture's own members, so a test fills a member and the code
// under test reads it through the global. The globals must not outlive the fixture, hence the
// resets in TearDown.
class ItemWindowTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // Taken after the base set-up, so that TearDown hands back the pointer which the base
        // class left there.
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_ItemData;
        g_pItemDAO = &m_Items;
        g_pRequtationSpec = &m_Renowns;
        g_pTitelSpec = &m_Titles;
        g_pSpellSpec = &m_Spells;
        g_pTrumpSpec = &m_Talismans;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 30);
        // The attributes have to follow the MakeChar assignment, which replaces the whole player
        // record.
        SetAttribute(20, 2); // race
        SetAttribute(21, 1); // sex
        ClearPlayerStatus();
    }
    void TearDown() override
    {
        ClearPlayerStatus();
        g_pItemDAO = nullptr;
        g_pRequtationSpec = nullptr;
        g_pTitelSpec = nullptr;
        g_pSpellSpec = nullptr;
        g_pTrumpSpec = nullptr;
        // Put back before the base tear-down, which then finds the same data pointer as after its
        // own SetUp.
        g_pDataTemplate = m_pSavedData;
        WorldWindowTest::TearDown();
    }
    void SetAttribute(int word, uint32_t value) { m_Objects.m_Player.SetWordAt(word, value); }
    // Needs both halves: the rules tie actions 104 and 122 to the status, and the status must be
    // on the player for them to count.
    void BlockItemActions()
    {
        m_ItemData.BlockActions({104, 122});
        AddPlayerStatus(kBlockingStatus);
    }

    CDataTemplate* m_pSavedData = nullptr;
    CItemData m_ItemData;
    CItemStore m_Items;
    CRenowns m_Renowns;
    CTitles m_Titles;
    CSpells m_Spells;
    CTalismans m_Talismans;
};

} // namespace itemtest
