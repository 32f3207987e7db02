// The bed of the shortcut bar, the quick mount slot and the target frame:
// the world windows' bed with their layouts copied in, fake specs for the
// shortcut table, the spell book, the buffs and the bag, a data table of
// the records they read, and the skill windows' service installed as the
// module's load step installs it.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <DataRecords.h>

#include "BuffInfo.h"
#include "BuffSpec.h"
#include "DlgPackage.h"
#include "ItemDAO.h"
#include "NpcSpec.h"
#include "ShortcutSpec.h"
#include "SkillWindows.h"
#include "SpellSpec.h"
#include "WorldWindowTestSupport.h"

namespace skilltest {

// Runs the shortcut bar, quick mount and target frame tests on fakes that answer from maps the
// test fills. SetUp copies the layouts, points the global specs at the fakes, makes the player and
// then binds the skill windows; TearDown unbinds them before it clears the specs. A test adds
// records, drives a window and reads what it sent to the server through UsedItems and Casts. For
// tests that need the inventory, LoadBag builds it and sends the update that makes it read the
// bag.
class CSkillData final : public CDataTemplate {
public:
    std::map<uint32_t, SpellTemplate> m_Spells;
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, BuffTemplate> m_Buffs;
    std::map<uint32_t, NpcTemplate> m_Npcs;
    std::map<std::pair<uint32_t, int32_t>, RaceLevelTemplate> m_Levels;

    const SpellTemplate* GetSpellTemplate(uint32_t id) const override { return Find(m_Spells, id); }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return Find(m_Items, id); }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override { return Find(m_Buffs, id); }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override { return Find(m_Npcs, id); }
    // Every spell of the table is the race's; the lowest level per node.
    void CollectRaceSpellNodes(SpellNodeMap& nodes, uint32_t) const override
    {
        // A spell takes over its node only if its level is strictly lower than the one held, so
        // ties go to the smaller id. Entries already in the passed map take part in the
        // comparison.
        for (const auto& [id, spell] : m_Spells) {
            auto it = nodes.find(spell.iNodeId);
            if (it == nodes.end() || it->second->iSpellLevel > spell.iSpellLevel)
                nodes[spell.iNodeId] = &spell;
        }
    }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t race, int32_t level) const override
    {
        auto it = m_Levels.find({race, level});
        return it == m_Levels.end() ? nullptr : &it->second;
    }
    // Clears the record first, so adding an id again drops what a test had set on it. The
    // reference points into the map and stays valid while other spells are added.
    SpellTemplate& AddSpell(uint32_t id, int32_t node)
    {
        SpellTemplate& spell = Zeroed(m_Spells[id]);
        spell.nSpellId = id;
        spell.iNodeId = node;
        spell.iSpellLevel = 1;
        return spell;
    }
    ItemTemplate& AddItem(uint32_t id, int32_t stack)
    {
        ItemTemplate& item = Zeroed(m_Items[id]);
        item.nTemplateId = id;
        item.iStackCount = stack;
        item.nItemType = 2;
        return item;
    }
    BuffTemplate& AddBuff(uint32_t id, int8_t type, uint32_t icon = 5)
    {
        BuffTemplate& buff = Zeroed(m_Buffs[id]);
        buff.nBuffId = id;
        buff.iBuffType = type;
        buff.nIconPath = icon;
        buff.iModelId = -1;
        return buff;
    }
    // The lookup goes by the map's key; of the record itself only the level is filled.
    NpcTemplate& AddNpc(uint32_t id, int32_t level)
    {
        NpcTemplate& npc = Zeroed(m_Npcs[id]);
        npc.iLevel = level;
        return npc;
    }
    // Leaving level n - 1 needs exp(n) in all.
    void SetLevels(uint32_t race, int32_t count, uint32_t (*exp)(int32_t))
    {
        // Fills rows 0 to count - 1. With a count of 3, rows 0, 1 and 2 hold exp(1), exp(2) and
        // exp(3), and level 3 has no row, so its lookup gives null.
        for (int32_t level = 0; level < count; ++level) {
            RaceLevelTemplate& row = Zeroed(m_Levels[{race, level}]);
            row.iLevel = level;
            row.iNextLevelExp = int32_t(exp(level + 1));
            row.nMaxTireCount = 100;
        }
    }

private:
    // Clears the raw bytes, which suits records of plain data only; a member such as a std::string
    // would be destroyed by it. Returns the same record so that a caller can bind and clear it in
    // one line.
    template <typename T>
    static T& Zeroed(T& record)
    {
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        return record;
    }
    template <typename T>
    static const T* Find(const std::map<uint32_t, T>& records, uint32_t id)
    {
        auto it = records.find(id);
        return it == records.end() ? nullptr : &it->second;
    }
};

class CShortcuts final : public CShortcutSpec {
public:
    ShortcutMap m_Map;
    const ShortcutMap& GetShortcutMap() override { return m_Map; }
    // Setting an index again replaces its entry. The index is the full key but is cut to a byte
    // inside the entry, so the two agree for 0 to 255 only.
    void Set(int32_t index, uint8_t kind, uint32_t id)
    {
        ShortcutEntry entry;
        entry.bySlot = uint8_t(index);
        entry.byKind = kind;
        entry.nId = id;
        m_Map[index] = entry;
    }
};

// The learned ids, the records by node and the spell book are independent: filling one does not
// change the others, so a test sets each one its window reads.
class CSpells final : public CSpellSpec {
public:
    std::set<uint32_t> m_Learned;
    std::map<uint32_t, SpellBookRecord> m_Nodes;
    // The spell book the skill book makes its objects from.
    SpellBookMap m_Book;
    const SpellBookMap& GetSpellBook() override { return m_Book; }
    // Goes by the exact id; a higher level of the same node does not make a lower one learned
    // here.
    int32_t IsSpellLearned(uint32_t spellId) override { return m_Learned.count(spellId) ? 1 : 0; }
    uint32_t GetCooldownRemaining(uint32_t) override { return 0; }
    const SpellBookRecord* FindSpellByNode(uint32_t nodeId) override
    {
        auto it = m_Nodes.find(nodeId);
        return it == m_Nodes.end() ? nullptr : &it->second;
    }
};

class CBuffs final : public CBuffSpec {
public:
    // States are held without an owner, while lists and effects are kept per object id.
    std::set<uint32_t> m_States;
    std::map<uint64_t, BuffList> m_Lists;
    std::set<std::pair<uint64_t, uint32_t>> m_Effects;
    int32_t HasBuffState(uint32_t state) override { return m_States.count(state) ? 1 : 0; }
    // Null means that the object never got a list; a list that was emptied is still returned as an
    // empty one.
    const BuffList* GetObjectBuffs(uint64_t id) override
    {
        auto it = m_Lists.find(id);
        return it == m_Lists.end() ? nullptr : &it->second;
    }
    int32_t HasBuffEffect(uint64_t id, uint32_t effect) override { return m_Effects.count({id, effect}) ? 1 : 0; }
    // Appends, so adding the same buff twice gives two entries. The first buff of an object also
    // creates its list.
    void Add(uint64_t id, uint32_t buffId)
    {
        BUFF_ENTRY entry;
        entry.byOperation = 1;
        entry.nBuffId = buffId;
        entry.nRemainTime = 60000;
        m_Lists[id].emplace_back(entry);
    }
};

// The bag (container 2): items by slot.
class CBag final : public CItemDAO {
public:
    std::map<uint32_t, ITEM_INSTANCE> m_Slots;
    // Overwrites whatever the slot held. The record keeps the slot as a byte, so it matches the
    // key up to 255.
    ITEM_INSTANCE& Put(uint32_t slot, uint32_t templateId, int32_t count, bool bound = false)
    {
        ITEM_INSTANCE& item = m_Slots[slot];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = templateId;
        item.nStackCount = uint32_t(count);
        // The same bit that Matches tests to tell bound items from unbound ones.
        item.dwFlags = bound ? 0x2 : 0;
        item.byContainer = 2;
        item.bySlot = uint8_t(slot);
        return item;
    }
    const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot) override
    {
        auto it = m_Slots.find(slot);
        return container == 2 && it != m_Slots.end() ? &it->second : nullptr;
    }
    // Filter 0 takes any item, 1 bound items, and any other value unbound ones: with filter 2 the
    // inner comparison is false, which equals the bound flag of an unbound item.
    static bool Matches(const ITEM_INSTANCE& item, uint32_t templateId, uint32_t filter)
    {
        const bool bound = (item.dwFlags & 0x2) != 0;
        return item.nTemplateId == templateId && (filter == 0 || (filter == 1) == bound);
    }
    const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t filter) override
    {
        if (container != 2)
            return nullptr;
        // The map runs in slot order, so with several matches the lowest slot wins.
        for (auto& [slot, item] : m_Slots)
            if (Matches(item, templateId, filter))
                return &item;
        return nullptr;
    }
    // Adds up stack sizes and not slots: matching stacks of 5 and 3 give 8. A container other than
    // 2 gives 0.
    uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t filter) override
    {
        uint32_t count = 0;
        if (container == 2)
            for (auto& [slot, item] : m_Slots)
                if (Matches(item, templateId, filter))
                    count += item.nStackCount;
        return count;
    }
    int32_t GetItemCooldown(float*, float*, uint32_t) override { return 0; }
    // The bag as a container of 100 slots, empty ones zeroed.
    const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container) override
    {
        // Rebuilt on each call in one shared vector, so a reference from an earlier call shows the
        // newest result. A container other than 2 leaves it empty.
        m_Container.clear();
        if (container == 2) {
            m_Container.resize(100);
            for (auto& entry : m_Container)
                std::memset(static_cast<void*>(&entry), 0, sizeof(entry));
            // Items in slots from 100 up are left out here, though GetItem still finds them.
            for (auto& [slot, item] : m_Slots)
                if (slot < m_Container.size())
                    m_Container[slot] = item;
        }
        return m_Container;
    }

private:
    std::vector<ITEM_INSTANCE> m_Container;
};

class SkillWindowTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgTypeSpell.xml", "DlgRide.xml", "DlgTarget.xml", "DlgTarget_Normal.xml",
                                   "DlgTarget_Boss.xml", "DlgTarget_Elite.xml", "DlgTarget_Buff.xml",
                                   "DlgTarget_Btn.xml", "MenuTargetSameCamp.xml", "DlgShortcutBar.xml",
                                   "DlgShortcutBar_8X6.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Five parts in two sizes make ten files, among them DlgShortcutBar_Left_Top.xml and
        // DlgShortcutBar_Left_Top_8X6.xml.
        for (const char* part : {"Middle", "Left_Bottom", "Right_Bottom", "Left_Top", "Right_Top"})
            for (const char* size : {"", "_8X6"}) {
                const std::string layout = std::string("DlgShortcutBar_") + part + size + ".xml";
                m_pBed->WriteFile("HUD/" + layout, logintest::ReadSourceFile(layout));
            }
        g_pDataTemplate = &m_Data;
        g_pShortcutSpec = &m_Shortcuts;
        g_pSpellSpec = &m_Spells;
        g_pBuffSpec = &m_Buffs;
        g_pItemDAO = &m_Bag;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(kPlayer, "Own", 1, 20);
        // Comes last, so the specs, the data table and the player are in place when the windows'
        // service is installed.
        BindSkillWindows();
    }
    void TearDown() override
    {
        // Undoes the binding first, while the specs it was installed on are still set.
        UnbindSkillWindows();
        g_pShortcutSpec = nullptr;
        g_pSpellSpec = nullptr;
        g_pBuffSpec = nullptr;
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }

    // The inventory built from its layouts; its slots show the bag's items.
    DlgPackage* LoadBag()
    {
        // The layouts have to be in the bed before LoadWorld asks for the main one.
        for (const char* layout : {"DlgPackage.xml", "DlgPackage_PanelBottom.xml", "DlgPackage_PanelSlot1.xml",
                                   "DlgPackage_PanelSlot2.xml", "DlgPackage_PanelSlot3.xml",
                                   "DlgPackage_PanelSlot4.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        DlgPackage* bag = LoadWorld<DlgPackage>("DlgPackage.xml");
        RefreshBag();
        return bag;
    }
    // The server's word that the whole bag changed.
    void RefreshBag()
    {
        // The payload is the container number 2 in 32 bits, the container the fake bag answers
        // for.
        Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); });
    }
    // The bag items used ({6, use item, container, slot, ...}) as
    // {container, slot}, oldest first.
    std::vector<std::pair<uint32_t, uint32_t>> UsedItems() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> used;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // Steps over the leading 6, which Sent has already matched; the next field tells a
            // use-item message from others of the same kind.
            read.U32();
            if (read.U32() != INLMSG_C2D_USEITEM)
                continue;
            // The fields are read in sequence, so the container must be taken before the slot.
            const uint32_t container = read.U32();
            used.push_back({container, read.U32()});
        }
        return used;
    }

    // The spells cast ({10, spell, 1 bit}), oldest first.
    std::vector<uint32_t> Casts() const
    {
        std::vector<uint32_t> spells;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 10)) {
            logintest::CFields read(m);
            // Skips the leading 10 to reach the spell id. The single bit after it is not read, so
            // casts that differ only there look alike.
            read.U32();
            spells.push_back(read.U32());
        }
        return spells;
    }

    static constexpr uint32_t kPlayer = 7;
    CSkillData m_Data;
    CShortcuts m_Shortcuts;
    CSpells m_Spells;
    CBuffs m_Buffs;
    CBag m_Bag;
};

} // namespace skilltest
